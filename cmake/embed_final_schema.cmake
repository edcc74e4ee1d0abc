# Writes OUTPUT, a C++ source that defines final_schema_sql() as the text of INPUT (the page's
# dump-schema output). Run with cmake -P. Bytes are written as hex escapes, one literal each, so
# the CR LF line ends survive exactly.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\"\\\\x\\1\"" escaped "${hex}")
file(WRITE "${OUTPUT}" "// Generated from the page's dump-schema output: do not edit.
#include \"data_files/final_schema.h\"

std::string_view final_schema_sql() {
  static constexpr char text[] = ${escaped};
  return {text, sizeof text - 1};
}
")
