-- The script benchmarks' loops written in Lua, each over locals as the
-- interpreter's are. Prints "<name> <ns per pass>" for each loop: the median
-- of a few runs of PASSES passes (the first argument, default 5,000,000).
local PASSES = tonumber(arg[1]) or 5000000
local RUNS = tonumber(arg[2]) or 5

local function IntLoop(n)
  local i, s = 0, 0
  while i < n do
    s = s + i * 3
    i = i + 1
  end
  return s
end

local function Empty() end
local max = math.max
local function CallLoop(n)
  local i, s = 0, 0
  while i < n do
    Empty()
    s = max(s, i)
    i = i + 1
  end
  return s
end

local function Add(a, b) return a + b end
local function AddLoop(n)
  local i, s = 0, 0
  while i < n do
    s = Add(s, i % 7)
    i = i + 1
  end
  return s
end

local Loops = {
  { "ScriptIntLoop", IntLoop },
  { "ScriptCallLoop", CallLoop },
  { "ScriptAddLoop", AddLoop },
}
for _, Loop in ipairs(Loops) do
  local Times = {}
  for r = 1, RUNS do
    local Start = os.clock()
    Loop[2](PASSES)
    Times[r] = (os.clock() - Start) * 1e9 / PASSES
  end
  table.sort(Times)
  print(string.format("%s %.3f", Loop[1], Times[(RUNS + 1) // 2]))
end
