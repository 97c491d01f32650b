# Writes each ```sh block of one section of README.md to DIR/1.sh, DIR/2.sh,
# ... in order, and prints how many there are.
# usage: awk -v section="Install" -v dir=DIR -f readme_blocks.awk README.md
/^## / { in_section = substr($0, 4) == section; next }
in_section && /^```sh$/ { out = dir "/" ++n ".sh"; printf "" > out; next }
out != "" && /^```$/ { close(out); out = ""; next }
out != "" { print > out }
END { print n + 0 }
