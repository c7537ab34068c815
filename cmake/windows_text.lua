-- A pandoc filter for the Windows zip's plain texts, read in Notepad: the
-- section named by the metadata field `first` moved before the other sections
-- of its level, headings of levels 1 and 2 underlined, a link to a section
-- named by that section's title, a web link followed by its address, pictures
-- left out, the file names of the field `names` ("README.md=README.txt,...")
-- as the reader has them, the words of `windows_words` and the code of
-- `windows_code` in Windows' terms, and
-- a changelog's "[Unreleased]" section left out.
local stringify = pandoc.utils.stringify

local titles = {} -- a heading's identifier: its text
local names = {} -- a file name of the sources: the one in the zip

-- The section of `first` (its heading up to the next heading of its level or
-- above) moves before the first heading of its level.
local function move_first(blocks, first)
  local from, level
  for i, block in ipairs(blocks) do
    if block.t == "Header" and stringify(block) == first then
      from, level = i, block.level
      break
    end
  end
  if from == nil then
    error("no section \"" .. first .. "\"")
  end
  local to = #blocks + 1
  for i = from + 1, #blocks do
    if blocks[i].t == "Header" and blocks[i].level <= level then
      to = i
      break
    end
  end
  local before = from
  for i, block in ipairs(blocks) do
    if block.t == "Header" and block.level == level then
      before = i
      break
    end
  end
  local moved = pandoc.List()
  for i = 1, before - 1 do moved:insert(blocks[i]) end
  for i = from, to - 1 do moved:insert(blocks[i]) end
  for i = before, from - 1 do moved:insert(blocks[i]) end
  for i = to, #blocks do moved:insert(blocks[i]) end
  return moved
end

-- The changelog's "[Unreleased]" section, if any, up to the next section of
-- its level: a zip is a release, and its changelog ends at that release.
local function without_unreleased(blocks)
  local kept, skipping, level = pandoc.List(), false, nil
  for _, block in ipairs(blocks) do
    if block.t == "Header" then
      if skipping and block.level <= level then
        skipping = false
      end
      if not skipping and stringify(block):match("^%[Unreleased%]") then
        skipping, level = true, block.level
      end
    end
    if not skipping then
      kept:insert(block)
    end
  end
  return kept
end

local whole = {
  Pandoc = function(doc)
    doc.blocks = without_unreleased(doc.blocks)
    for pair in stringify(doc.meta.names or ""):gmatch("[^,]+") do
      local from, to = pair:match("^(.-)=(.*)$")
      names[from] = to
    end
    for _, block in ipairs(doc.blocks) do
      if block.t == "Header" then
        titles[block.identifier] = stringify(block)
      end
    end
    if doc.meta.first ~= nil then
      doc.blocks = move_first(doc.blocks, stringify(doc.meta.first))
    end
    return doc
  end,
}

-- `text` with a file name of `names` in the zip's name, where the name is
-- the whole of the text but for punctuation around it (README.md.gz is
-- another file).
local function renamed(text)
  local before, rest = text:match("^(%p*)(.*)$")
  for from, to in pairs(names) do
    if rest:sub(1, #from) == from and rest:sub(#from + 1):match("^%p*$") then
      return before .. to .. rest:sub(#from + 1)
    end
  end
  return text
end

-- `text` as words that the writer may wrap between.
local function words(text)
  local out = pandoc.List()
  for word in text:gmatch("%S+") do
    if #out > 0 then
      out:insert(pandoc.Space())
    end
    out:insert(pandoc.Str(word))
  end
  return out
end

-- Words of the sources that speak of POSIX systems only, as a Windows reader
-- has them instead: in the reports' meanings and fixes.
local windows_words = {
  -- report 54's fix
  { from = "(ls, or dir on Windows, lists them);", to = "(dir lists them);" },
}

-- Code of the sources as the Windows programs print it: the usage report
-- names the program by its file name, extension included.
local windows_code = {
  ["*** Usage: fdswave wave_file"] = "*** Usage: fdswave.exe wave_file",
}

-- `inlines` with each run of the words of a `from` (separated by spaces or
-- line breaks) replaced by the words of its `to`.
local function in_windows_words(inlines)
  for _, rule in ipairs(windows_words) do
    local wanted = {}
    for word in rule.from:gmatch("%S+") do
      table.insert(wanted, word)
    end
    local i = 1
    while i <= #inlines do
      local j = i
      for k, word in ipairs(wanted) do
        local el = inlines[j]
        if el == nil or el.t ~= "Str" or el.text ~= word then
          j = nil
          break
        end
        j = j + 1
        if k < #wanted then
          local gap = inlines[j]
          if gap == nil or (gap.t ~= "Space" and gap.t ~= "SoftBreak") then
            j = nil
            break
          end
          j = j + 1
        end
      end
      if j ~= nil then
        local replaced = words(rule.to)
        local out = pandoc.List()
        for x = 1, i - 1 do out:insert(inlines[x]) end
        out:extend(replaced)
        for x = j, #inlines do out:insert(inlines[x]) end
        inlines = out
        i = i + #replaced
      else
        i = i + 1
      end
    end
  end
  return inlines
end

local elements = {
  Inlines = in_windows_words,
  Str = function(el)
    el.text = renamed(el.text)
    return el
  end,
  Code = function(el)
    el.text = windows_code[el.text] or renamed(el.text)
    return el
  end,
  Image = function()
    return {}
  end,
  Link = function(el)
    local target = el.target
    if target:sub(1, 1) == "#" then
      local title = titles[target:sub(2)]
      if title ~= nil then
        return words("the section \"" .. title .. "\"")
      end
      return el.content
    end
    if target:match("^https?://") and stringify(el.content) ~= target then
      local out = pandoc.List(el.content)
      out:insert(pandoc.Space())
      out:insert(pandoc.Str("(" .. target .. ")"))
      return out
    end
    return el.content
  end,
  Header = function(el)
    if el.level > 2 then
      return el
    end
    local title = stringify(el)
    local line = string.rep(el.level == 1 and "=" or "-", utf8.len(title))
    return pandoc.Plain({ pandoc.Str(title), pandoc.LineBreak(), pandoc.Str(line) })
  end,
}

return { whole, elements }
