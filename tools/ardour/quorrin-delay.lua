ardour {
	["type"] = "dsp",
	name = "Quorrin Delay",
	category = "Utility",
	license = "MIT",
	author = "Quorrin tests",
	description = [[Delays the signal passing through by a whole number of samples and reports
that delay as its latency, as a limiter or a linear-phase equaliser does: Ardour then runs the
processors before it on the track that much ahead of the other tracks.]]
}

-- Up to 2 s at 48 kHz; the ring holds one sample more, since each sample is written before
-- the one that delay ago is read.
local longest = 96000
local ring = nil
local size = longest + 1
local at = 0
local latency = 0

function dsp_ioconfig () return { { audio_in = 1, audio_out = 1 } } end

function dsp_params ()
	return { { ["type"] = "input", name = "Delay", min = 0, max = longest, default = 0, integer = true,
		doc = "delay and reported latency, in samples" } }
end

function dsp_init (rate)
	ring = ARDOUR.DSP.DspShm (size)
	ring:clear ()
end

function dsp_run (ins, outs, n_samples)
	local delay = math.floor (CtrlPorts:array ()[1])
	if not (delay >= 0) then delay = 0 end
	if delay > longest then delay = longest end
	local x, y, r = ins[1]:array (), outs[1]:array (), ring:to_float (0):array ()
	for i = 1, n_samples do
		r[at + 1] = x[i]
		local from = at - delay
		if from < 0 then from = from + size end
		y[i] = r[from + 1]
		at = at + 1
		if at == size then at = 0 end
	end
	latency = delay
end

-- Read by Ardour after each run.
function dsp_latency () return latency end
