-- The Ardour side of ardour_lookahead.sh, run by ardour7-lua (Ardour's headless Lua session
-- host) on its dummy backend. Settings come from the environment:
--   QUORRIN_MODE       "create": a new session with the voice and music tracks and their dry
--                      copies; "plugins": the saved session with the plug-ins added and
--                      the Receiver's lookahead set; "open": the saved session as it is
--                      (not saved again); "passes": as "plugins", with the voice's region
--                      split between its two words, and QUORRIN_EDIT made between the
--                      exports (not saved)
--                      Two modes measure what an export cannot show (measure_passes.sh; they need
--                      the level meter quorrin-level.lua among Ardour's scripts):
--                      "loop": as "passes", played in a loop over 0 to 10 s (a loop range the
--                      saved session holds) three times, the second word muted in the first pass
--                      after it has played; prints "level <pass> <seconds> <music gain dB>"
--                      every 10 ms, from the meters after the Receiver and on the dry music;
--                      "live": the saved session with the plug-ins added, the transport stopped
--                      and both tracks on the dummy backend's sine inputs: the voice's input on
--                      for 3 s and off; prints "live ducked <dB>" and "live back <seconds>",
--                      how long the music took from the voice's end to be within 0.5 dB of its
--                      input (given up after QUORRIN_LIVE_LIMIT seconds, 240 by default)
--   QUORRIN_EDIT       "mute": the region of the voice's second word is muted; "lookahead <choice>":
--                      the Receiver's lookahead is set to that choice, and Ardour's latencies of
--                      both plug-ins awaited
--   QUORRIN_SESSION    session folder (its snapshot is named "quorrin")
--   QUORRIN_FORMAT     "LV2" or "VST3"
--   QUORRIN_SEND, QUORRIN_RECEIVER  the plug-ins to load: their LV2 URIs or VST3 names
--   QUORRIN_LOOKAHEAD  the Receiver's lookahead choice (0 OFF, 1 50 ms, 2 100 ms, 3 200 ms, 4 500 ms,
--                      5 1000 ms)
--   QUORRIN_EXPORTS    how many exports of the whole scene to run, one after the other
--   QUORRIN_EXPORT     folder for them: <n>/export.wav, a WAV file of four channels: voice,
--                      dry voice, music, dry music
--   QUORRIN_BUFFER     the dummy backend's buffer size (default 1024)
--   QUORRIN_LATENCY_AFTER_SEND  where the plug-ins are added: a delay of that many samples that
--                      reports it as its latency (quorrin-delay.lua, among Ardour's scripts) after
--                      the Send on the voice track, Ardour's latency of the track awaited; prints
--                      "after the send <processor> <latency>" and "route latency voice ..., music ..."
-- Prints "block <samples>", "latency ...", "control <track> <value> <name>" for each control
-- of the two plug-ins, "exported <n>", "saved"; ends with "done". An edit prints what it did.

local function say (...) print (...) io.stdout:flush () end
local function fail (message) say ("FAIL: " .. message) os.exit (1) end

local mode = os.getenv ("QUORRIN_MODE")
local folder = os.getenv ("QUORRIN_SESSION")
local format = os.getenv ("QUORRIN_FORMAT")
local lookahead = tonumber (os.getenv ("QUORRIN_LOOKAHEAD"))
local exports = tonumber (os.getenv ("QUORRIN_EXPORTS") or "0")
local out = os.getenv ("QUORRIN_EXPORT") or ""
local length = 384000 -- the scene: 8 s at 48 kHz
local between_words = 192000 -- the pause between the scene's two words (1 to 3 s, 5 to 6 s)
local second_word = 264000 -- inside the second word, at 5.5 s

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (tonumber (os.getenv ("QUORRIN_BUFFER") or "1024"))
if mode == "live" then backend:set_device_name ("Sine Wave") end

local types = { LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 }
local kind = { type = types[format] or fail ("unknown format " .. tostring (format)),
               send = os.getenv ("QUORRIN_SEND"), receiver = os.getenv ("QUORRIN_RECEIVER") }

-- A parameter's control, named by its label (or, as LV2 properties were, by its URI).
local function control (processor, label, id)
	local automatable = processor:to_automatable ()
	for p in automatable:all_automatable_params ():iter () do
		local c = automatable:automation_control (p, false)
		if not c:isnil () and (c:name () == label or c:name ():sub (-#id - 1) == ":" .. id) then
			return c
		end
	end
	fail ("no parameter " .. label)
end

local function track (name) return Session:route_by_name (name) end

local function connect_only (name, master_input)
	local output = track (name):output ()
	output:disconnect_all (nil)
	if output:connect (output:audio (0), "Master/audio_in " .. master_input, nil) ~= 0 then
		fail ("cannot connect " .. name)
	end
end

local function create ()
	create_session (folder, "quorrin", 48000)
	if Session == nil then fail ("no session") end
	for _, name in ipairs ({ "voice", "music", "voice dry", "music dry" }) do
		Session:new_audio_track (1, 1, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	end
	-- Each source is bounced from silence to the scene's length; the test then writes the
	-- scene's voice and music into the two files before the session is opened again.
	for _, name in ipairs ({ "voice", "music" }) do
		local t = track (name):to_track ()
		local region = t:bounce_range (0, length, ARDOUR.InterThreadInfo (), t:nth_processor (0), false, "quorrin-" .. name)
		if region:isnil () then fail ("bounce " .. name) end
		local copy = ARDOUR.RegionFactory.clone_region (region, true, false)
		t:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0)
		track (name .. " dry"):to_track ():playlist ():add_region (copy, Temporal.timepos_t (0), 1, false, 0, 0)
	end
	-- Each track on a master channel of its own, so one export holds all four.
	local master = Session:master_out ()
	for _ = 1, 2 do master:input ():add_port ("", nil, ARDOUR.DataType ("audio")) end
	if master:output ():n_ports ():n_audio () ~= 4 then fail ("the master bus has no four channels") end
	-- Its panner would spread the four inputs over the outputs.
	master:panner_shell ():set_bypassed (true)
	connect_only ("voice", 1)
	connect_only ("voice dry", 2)
	connect_only ("music", 3)
	connect_only ("music dry", 4)
end

local function set_lookahead (choice)
	local c = control (track ("music"):nth_plugin (0), "Lookahead", "lookahead")
	local d = c:desc ()
	c:set_value (d.lower + choice * (d.upper - d.lower) / 5, PBD.GroupControlDisposition.NoGroup)
end

-- A plug-in with latency after the Send: Ardour runs the voice track's processors before it
-- that much ahead, so the Send is handed positions ahead of the Receiver's.
local function add_delay_after_send (samples)
	local p = ARDOUR.LuaAPI.new_luaproc (Session, "Quorrin Delay")
	if p:isnil () then fail ("no delay among Ardour's scripts") end
	local voice = track ("voice")
	voice:add_processor_by_index (p, 1, nil, true)
	if voice:nth_plugin (1):name () ~= "Quorrin Delay" or voice:nth_plugin (0):name () == "Quorrin Delay" then
		fail ("the delay is not after the Send")
	end
	control (p, "Delay", "delay"):set_value (samples, PBD.GroupControlDisposition.NoGroup)
	-- Its latency is known from its first run on; Ardour compensates it from its next cycles.
	for _ = 1, 100 do
		if p:signal_latency () == samples then break end
		ARDOUR.LuaAPI.usleep (100000)
	end
	say ("after the send " .. voice:nth_plugin (1):name () .. " " .. p:signal_latency ())
	if p:signal_latency () ~= samples then fail ("Ardour's latency of the delay is not " .. samples) end
	ARDOUR.LuaAPI.usleep (500000)
	say ("route latency voice " .. voice:signal_latency () .. ", music " .. track ("music"):signal_latency ())
end

local function add_plugins ()
	for _, spec in ipairs ({ { "voice", kind.send }, { "music", kind.receiver } }) do
		local p = ARDOUR.LuaAPI.new_plugin (Session, spec[2], kind.type, "")
		if p:isnil () then fail ("cannot load " .. spec[2]) end
		track (spec[1]):add_processor_by_index (p, 0, nil, true)
	end
	set_lookahead (lookahead)
	local delay = tonumber (os.getenv ("QUORRIN_LATENCY_AFTER_SEND") or "")
	if delay then add_delay_after_send (delay) end
end

local function voice_playlist () return track ("voice"):to_track ():playlist () end

-- The voice as two regions, one for each word, as an editor would cut it.
local function split_voice ()
	local playlist = voice_playlist ()
	playlist:split_region (playlist:top_region_at (Temporal.timepos_t (0)), Temporal.timepos_t (between_words))
	if playlist:n_regions () ~= 2 then fail ("the voice is not two regions") end
end

local function latencies ()
	return track ("voice"):nth_plugin (0):signal_latency (), track ("music"):nth_plugin (0):signal_latency ()
end

local function say_latency ()
	local voice, music = latencies ()
	say ("latency voice " .. voice .. ", music " .. music)
end

local function edit (what)
	if what == "mute" then
		voice_playlist ():top_region_at (Temporal.timepos_t (second_word)):set_muted (true)
		say ("muted the second word")
		return
	end
	local choice = tonumber (what:match ("^lookahead (%d)$") or fail ("unknown edit " .. what))
	local want = ({ 0, 50, 100, 200, 500, 1000 })[choice + 1] * Session:nominal_sample_rate () / 1000
	set_lookahead (choice)
	-- The Send adopts the Receiver's lookahead by itself while the transport is stopped.
	for _ = 1, 100 do
		local voice, music = latencies ()
		if voice == want and music == want then break end
		ARDOUR.LuaAPI.usleep (100000)
	end
	say_latency ()
	local voice, music = latencies ()
	if voice ~= want or music ~= want then fail ("Ardour's latencies did not follow the lookahead to " .. want) end
	-- Ardour compensates the new latencies from its next cycles on.
	ARDOUR.LuaAPI.usleep (500000)
end

-- A level meter (quorrin-level.lua) on a track at a processor index; its shared memory.
local function add_meter (name, index)
	local p = ARDOUR.LuaAPI.new_luaproc (Session, "Quorrin Level")
	if p:isnil () then fail ("no level meter among Ardour's scripts") end
	track (name):add_processor_by_index (p, index, nil, true)
	return p:to_insert ():plugin (0):to_luaproc ():shmem ()
end

local function gain_db (meter, reference)
	local a, b = meter:to_float (2):array ()[1], reference:to_float (2):array ()[1]
	return 10 * math.log (math.max (a, 1e-20) / math.max (b, 1e-20), 10)
end

local function loop ()
	local wet, dry = add_meter ("music", 1), add_meter ("music dry", 0)
	if Session:locations ():auto_loop_location () == nil then fail ("the session has no loop range") end
	Session:request_play_loop (true, true)
	local pass, last, muted = 1, 0, false
	while true do
		ARDOUR.LuaAPI.usleep (10000)
		local at = wet:atomic_get_int (1)
		if at < last - 48000 then pass = pass + 1 end
		if pass > 3 then break end
		last = at
		if pass == 1 and not muted and at > 7 * 48000 then
			edit ("mute")
			muted = true
		end
		say (string.format ("level %d %.3f %.2f", pass, at / 48000, gain_db (wet, dry)))
	end
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
end

local function live ()
	local before, after = add_meter ("music", 0), add_meter ("music", 2)
	for _, name in ipairs ({ "voice", "music" }) do
		local t = track (name):to_track ()
		t:input ():disconnect_all (nil)
		t:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	end
	local function listen (name, port)
		local input = track (name):input ()
		if input:connect (input:audio (0), "system:capture_" .. port, nil) ~= 0 then fail ("cannot connect " .. name) end
	end
	listen ("music", 2)
	ARDOUR.LuaAPI.usleep (2000000)
	say (string.format ("live unducked %.2f", gain_db (after, before)))
	listen ("voice", 1)
	ARDOUR.LuaAPI.usleep (3000000)
	say (string.format ("live ducked %.2f", gain_db (after, before)))
	track ("voice"):input ():disconnect_all (nil)
	local from = after:atomic_get_int (0)
	local limit = tonumber (os.getenv ("QUORRIN_LIVE_LIMIT") or "240")
	local seconds
	repeat
		ARDOUR.LuaAPI.usleep (10000)
		seconds = (after:atomic_get_int (0) - from) * Session:get_block_size () / Session:nominal_sample_rate ()
	until gain_db (after, before) > -0.5 or seconds > limit
	say (string.format ("live back %.2f", seconds))
end

-- An exporter of its own for each export, the one before collected first: Ardour 7.3's
-- exporter writes only a header on a second run, and two alive at once corrupt its heap.
local exporter = nil

local function export (n)
	exporter = nil
	collectgarbage ()
	exporter = Session:simple_export ()
	exporter:set_range (0, length)
	exporter:set_folder (out .. "/" .. n)
	if not exporter:set_preset ("5b2a8d4c-8f4c-4a6e-9a55-6d2a8d0c7e11") then fail ("no export preset") end
	if not exporter:run_export () then fail ("export " .. n) end
	say ("exported " .. n)
end

if mode == "create" then
	create ()
elseif mode == "plugins" or mode == "open" or mode == "passes" or mode == "loop" or mode == "live" then
	load_session (folder, "quorrin")
	if Session == nil then fail ("cannot open the session") end
	if mode ~= "open" then add_plugins () end
	if mode == "passes" or mode == "loop" then split_voice () end
else
	fail ("unknown mode " .. tostring (mode))
end

say ("block " .. Session:get_block_size ())
-- Let the plug-ins run and find each other before the first export, as a user would.
ARDOUR.LuaAPI.usleep (1500000)
if mode ~= "create" then
	say_latency ()
	-- What Ardour's own controls show (its generic editor, its automation lanes).
	for _, name in ipairs ({ "voice", "music" }) do
		local automatable = track (name):nth_plugin (0):to_automatable ()
		for p in automatable:all_automatable_params ():iter () do
			local c = automatable:automation_control (p, false)
			if not c:isnil () then say (string.format ("control %s %.6g %s", name, c:get_value (), c:name ())) end
		end
	end
end
if mode == "loop" then loop () end
if mode == "live" then live () end
for n = 1, exports do
	if n > 1 and mode == "passes" then edit (os.getenv ("QUORRIN_EDIT") or "") end
	export (n)
end
if mode == "create" or mode == "plugins" then
	Session:save_state ("", false, false, false, false, false)
	say ("saved")
end
if exports > 0 or mode == "loop" or mode == "live" then
	-- The exports are written and closed. Ardour 7.3's exporter now and then corrupts its
	-- own heap, and tearing the exporter and the session down is where that most often ends
	-- in a crash: leave without it.
	say ("done")
	os.exit (0)
end
exporter = nil
collectgarbage ()
close_session ()
say ("done")
