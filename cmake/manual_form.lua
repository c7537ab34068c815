-- A pandoc filter that makes one form of the user's manual (MANUAL.md), named
-- by the metadata field `form`:
--   posix    the manual for a POSIX system: the "::: windows" blocks left out;
--            with the field `macos`, the "::: macos" blocks kept (the macOS
--            zip's);
--   windows  the manual for Windows: the "::: posix" blocks left out;
-- in both, the zips' names "fdswave-VERSION-..." with the field `version`;
--   reports  only the list of reports, as a definition list (checkpoint and
--            message, then meaning and fix), for the manual page.
-- A "::: page" block (the page in the browser) is kept where the field `page`
-- is set, for the zips that hold the page. A span "[...]{.posix}" (or
-- .windows, .macos, .page) is kept or left out as such a block is. The kept
-- blocks lose their fences; the HTML comments, which mark lines for the
-- tests, are dropped. With the field `license`, the license's file name
-- `LICENSE` is the one given (copyright in the Debian package).
local stringify = pandoc.utils.stringify

local form, license, version, page, macos

local function is_comment(block)
  return block.t == "RawBlock" and block.format == "html" and block.text:match("^<!%-%-") ~= nil
end

-- The list after the comment "<!-- reports: ...", each item "**48** `message`:
-- meaning<newline>Fix: fix" as a term (checkpoint and message) and a
-- definition of two paragraphs (meaning, fix).
local function reports(blocks)
  local list
  for i, block in ipairs(blocks) do
    if is_comment(block) and block.text:match("^<!%-%- reports:") then
      list = blocks[i + 1]
      break
    end
  end
  if list == nil or list.t ~= "BulletList" then
    error("no list of reports after the comment \"<!-- reports:\"")
  end
  local items = pandoc.List()
  for _, item in ipairs(list.content) do
    local inlines = item[1].content
    if #inlines < 4 or inlines[1].t ~= "Strong" or inlines[3].t ~= "Code" then
      error("a report that is not \"**checkpoint** `message`: ...\": " .. stringify(item))
    end
    local term = pandoc.List({ inlines[1], pandoc.Space(), inlines[3] })
    local meaning, fix = pandoc.List(), pandoc.List()
    local into = meaning
    for i = 6, #inlines do
      local el = inlines[i]
      if el.t == "SoftBreak" and into == meaning then
        into = fix
      else
        into:insert(el)
      end
    end
    if #fix == 0 then
      error("a report without its fix on a line of its own: " .. stringify(item))
    end
    items:insert({ term, { { pandoc.Para(meaning), pandoc.Para(fix) } } })
  end
  -- Code in bold, as manual pages show what is typed.
  return pandoc.List({ pandoc.walk_block(pandoc.DefinitionList(items), {
    Code = function(el) return pandoc.Strong({ pandoc.Str(el.text) }) end,
  }) })
end

local whole = {
  Meta = function(meta)
    form = stringify(meta.form or "")
    page = meta.page ~= nil and stringify(meta.page) ~= ""
    macos = meta.macos ~= nil and stringify(meta.macos) ~= ""
    license = meta.license and stringify(meta.license)
    version = meta.version and stringify(meta.version)
    if version == "" then
      version = nil
    end
    if form ~= "posix" and form ~= "windows" and form ~= "reports" then
      error("the metadata field form is \"" .. form .. "\", not posix, windows or reports")
    end
  end,
}

-- A block or a span of a form's class, kept (without its fence) in that form
-- and left out of the others.
local function of_form(el)
  if el.classes:includes("page") then
    return page and el.content or {}
  end
  if el.classes:includes("macos") then
    return macos and el.content or {}
  end
  for _, class in ipairs({ "posix", "windows" }) do
    if el.classes:includes(class) then
      return class == form and el.content or {}
    end
  end
end

local blocks = {
  Div = of_form,
  Span = of_form,
  -- Where a span was left out between two spaces, one space stays.
  Inlines = function(inlines)
    local kept = pandoc.List()
    for _, el in ipairs(inlines) do
      local last = kept[#kept]
      local blank = el.t == "Space" or el.t == "SoftBreak"
      if not (blank and last ~= nil and (last.t == "Space" or last.t == "SoftBreak")) then
        kept:insert(el)
      end
    end
    return kept
  end,
  Pandoc = function(doc)
    if form == "reports" then
      doc.blocks = reports(doc.blocks)
      return doc
    end
    doc.blocks = doc.blocks:filter(function(block) return not is_comment(block) end)
    return doc
  end,
}

local function named(text)
  if license ~= nil and text == "LICENSE" then
    return license
  end
  if version ~= nil then
    return (text:gsub("fdswave%-VERSION%-", "fdswave-" .. version .. "-"))
  end
  return text
end

local inlines = {
  Str = function(el)
    el.text = named(el.text)
    return el
  end,
  Code = function(el)
    el.text = named(el.text)
    return el
  end,
  CodeBlock = function(el)
    if version ~= nil then
      el.text = el.text:gsub("fdswave%-VERSION%-", "fdswave-" .. version .. "-")
    end
    return el
  end,
}

return { whole, blocks, inlines }
