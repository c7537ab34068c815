# Sourced by the tests that run the marked blocks of the manual and the README: `block MARKER`
# prints the fenced block after the line that starts with "<!-- MARKER" in the
# file "$readme".
block() {
    awk -v marker="<!-- $1" 'index($0, marker) == 1 { marked = 1; next }
         marked && /^```/ { if (inside) exit; inside = 1; next }
         inside { print }' "$readme"
}
