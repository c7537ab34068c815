#!/usr/bin/env bash
# The step that makes the Windows zip's README.txt plain text with pandoc, on a
# sample of every construct the user's manual uses: the POSIX-only and macOS
# blocks and spans left out and the Windows and page ones kept, the POSIX
# words of a report in Windows' words, a changelog's unreleased section left
# out, the zip's version filled in, headings
# underlined, inline marks gone, links (a web address kept, an anchor named by
# its section, a file by its text), pictures dropped, a table too wide for one
# line wrapped within 80 columns, wrapped list items nested and with a code
# block kept whole, the section named first moved up, file names turned into
# the zip's where they stand alone, CR LF line ends, a UTF-8 byte-order mark.
#   plain_text_test.sh CMAKE PANDOC SOURCE_DIR
set -euo pipefail
cmake="$1"
pandoc="$2"
source_dir="$(realpath "$3")"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"

cat >in.md <<'MARKDOWN'
<!-- A comment
on two lines. -->

# Tool

Some *emphasis*, **bold**, `code with *stars* and_underscores`, a
[web link](https://example.org/x), a [file link](LICENSE), a picture
![image](pic.svg)left out, see [below](#second-part), escaped \*stars\*, 1 &lt; 2.

![a picture alone](pic.svg)

## First part

| key | value |
|---|---|
| `a` | the first, with a long explanation that has to be wrapped because it is far too long for one line |
| b \| c | second |

| name | kind | note |
|---|---|---|
| x | one | first |

1. one item that is long enough to be wrapped onto a second line of the text here
   and its continuation line
2. two
   - nested item

- item with code:

  ```sh
  echo "kept as it is, however long the line may be, since a command is not broken"
  ```

<!-- a marker for tests -->
## Second part

### Sub

Text of the second part, which names README.md and LICENSE, `README.md` in
code, (LICENSE) in brackets, but not README.md.gz; `a command that is
kept whole`.

::: posix

## Not on Windows

Words for a POSIX shell.

:::

::: windows

Words for Windows, in `fdswave-VERSION-win64`.

:::

::: page

Words for the page.

:::

::: macos

Words for a Mac.

:::

A limit [(`ulimit -v`)]{.posix} [in Windows' words]{.windows} here. Check the
folder (ls, or dir on Windows, lists them); then go on.

## [Unreleased]

Words of no release.

## Last part

Words of a release.
MARKDOWN

cat >expected.txt <<'TEXT'
Tool
====

Some emphasis, bold, code with *stars* and_underscores, a web link
(https://example.org/x), a file link, a picture left out, see the section
"Second part", escaped *stars*, 1 < 2.

Second part
-----------

Sub

Text of the second part, which names README.txt and LICENSE.txt, README.txt in
code, (LICENSE.txt) in brackets, but not README.md.gz;
a command that is kept whole.

Words for Windows, in fdswave-1.2.3-win64.

Words for the page.

A limit in Windows' words here. Check the folder (dir lists them); then go on.

First part
----------

  -----------------------------------------------------------------------------
  key                                    value
  -------------------------------------- --------------------------------------
  a                                      the first, with a long explanation
                                         that has to be wrapped because it is
                                         far too long for one line

  b | c                                  second
  -----------------------------------------------------------------------------

  name   kind   note
  ------ ------ -------
  x      one    first

1.  one item that is long enough to be wrapped onto a second line of the text
    here and its continuation line
2.  two
    -   nested item

-   item with code:

        echo "kept as it is, however long the line may be, since a command is not broken"

Last part
---------

Words of a release.
TEXT

"$cmake" -DIN=in.md -DOUT=out.txt -DMANUAL=ON "-DFIRST=Second part" -DVERSION=1.2.3 \
    -DNAMES=README.md=README.txt,LICENSE=LICENSE.txt "-DPANDOC=$pandoc" \
    -P "$source_dir/cmake/windows_text.cmake"
# UTF-8 with a byte-order mark, for Notepad before Windows 10 version 1903.
if ! cmp -s out.txt <(printf '\xEF\xBB\xBF' && sed 's/$/\r/' expected.txt); then
    echo "FAIL the text differs from the expected one (- expected, + made):"
    diff -u expected.txt <(tr -d '\r' <out.txt) || true
    exit 1
fi
echo "every construct of the sample became the expected plain text"
