ardour {
	["type"] = "dsp",
	name = "Quorrin Level",
	category = "Utility",
	license = "MIT",
	author = "Quorrin tests",
	description = [[The level of the signal passing through, for measure_passes.sh to read: the
mean square smoothed over about 20 ms, the blocks run and the transport position of the last.]]
}

-- Shared with the session script: int 0 the blocks run, int 1 the last block's transport
-- position (samples), float 2 the smoothed mean square.

local rate = 48000

function dsp_ioconfig () return { { audio_in = 1, audio_out = 1 } } end

function dsp_init (r)
	rate = r
	self:shmem ():allocate (3)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	local x = ins[1]:array ()
	local sum = 0
	for i = 1, n_samples do sum = sum + x[i] * x[i] end
	local shmem = self:shmem ()
	local level = shmem:to_float (2):array ()
	level[1] = level[1] + (1 - math.exp (-n_samples / (0.02 * rate))) * (sum / n_samples - level[1])
	shmem:atomic_set_int (1, Session:transport_sample ())
	shmem:atomic_set_int (0, shmem:atomic_get_int (0) + 1)
	if ins[1] ~= outs[1] then ARDOUR.DSP.copy_vector (outs[1], ins[1], n_samples) end
end
