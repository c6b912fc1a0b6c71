-- wrk script of perf/service: one gateway action per wrk process, one
-- connection per wrk thread, so each answer belongs to the request before it.
-- Environment: ACTION (ping, login, save), TOKEN, OUT (folder for the markers
-- of the saves answered "OK"), MARK (prefix of those markers), EMAILS and
-- USERS (comma-separated), PASSHASH (the password value of every account).
local action = os.getenv("ACTION")
local token = os.getenv("TOKEN")
local out = os.getenv("OUT")
local mark = os.getenv("MARK") or "b"
local hash = os.getenv("PASSHASH") or ""
local function list(text)
  local items = {}
  for item in string.gmatch(text or "", "[^,]+") do items[#items + 1] = item end
  return items
end
local emails = list(os.getenv("EMAILS"))
local users = list(os.getenv("USERS"))

local threads = {}
local count = 0

function setup(thread)
  count = count + 1
  thread:set("id", count)
  table.insert(threads, thread)
end

function init(args)
  sent = 0
  bad = 0
  marker = nil
  if action == "save" then saved = io.open(out .. "/save-" .. mark .. "-" .. id, "w") end
  wrk.method = "POST"
  wrk.headers["User-Agent"] = token
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
  -- The program sends each request on a fresh connection (HTTP/1.0 POST).
  wrk.headers["Connection"] = "close"
end

function request()
  sent = sent + 1
  local body
  if action == "ping" then
    body = "action=ping"
  elseif action == "login" then
    body = "action=login&email=" .. emails[(id + sent) % #emails + 1] .. "&password=" .. hash
  else
    marker = mark .. "-" .. id .. "-" .. sent
    body = "action=save&user=" .. users[id % #users + 1] .. "&cpu=5000&hdd=4000&ram=6000&gpu2d=3000&gpu3d=2000" ..
           "&cpuinfo=" .. marker .. "&raminfo=8192+MB+&hddinfo=Dysk&gpuinfo=GPU&osinfo=Debian&version=1.2.0.0"
  end
  return wrk.format(nil, "/api/gateway", nil, body)
end

function response(status, headers, body)
  local good
  if action == "ping" then
    good = body == "OK"
  elseif action == "login" then
    good = body ~= "" and body ~= "ERROR" and body ~= "0" and body ~= "-1"
  else
    good = body == "OK"
  end
  good = good and status == 200
  if not good then
    bad = bad + 1
  elseif action == "save" then
    saved:write(marker, "\n")
    saved:flush()
  end
end

function done(summary, latency, requests)
  local wrong = 0
  for _, t in ipairs(threads) do wrong = wrong + t:get("bad") end
  local e = summary.errors
  io.write(string.format("RESULT %s %d %.3f %.1f %.1f %.1f %d\n", action, summary.requests,
    summary.duration / 1e6, latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000,
    wrong + e.connect + e.read + e.write + e.timeout))
end
