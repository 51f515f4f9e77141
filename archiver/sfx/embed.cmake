# cmake -DINPUT=SFX.EXE -DOUTPUT=sfx_stub.cpp -DLIMIT=16384 -P embed.cmake
# Turns the extractor image into the C++ array that archiver/sfx_stub.h declares, with the
# length and CRC-16 that its first bytes (sfx_entry.s) check written into it: right after the
# 32-byte MZ header, a short jump over two words, then the bytes those words cover up to the end.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(size GREATER LIMIT)
  message(FATAL_ERROR "DOS extractor is ${size} bytes, more than ${LIMIT}")
endif()
string(SUBSTRING "${hex}" 64 12 entry)
if(NOT entry STREQUAL "eb0400000000")
  message(FATAL_ERROR "DOS extractor: the image does not begin with its check words (${entry})")
endif()
set(covered_from 38)
math(EXPR covered "${size} - ${covered_from}")
# CRC-16 (polynomial 0xA001 reflected, initial value 0), as the LZH format's, by a table.
set(table)
foreach(n RANGE 255)
  set(c ${n})
  foreach(bit RANGE 7)
    math(EXPR c "(${c} >> 1) ^ (0xA001 * (${c} & 1))")
  endforeach()
  list(APPEND table ${c})
endforeach()
set(crc 0)
math(EXPR last "${size} - 1")
foreach(at RANGE ${covered_from} ${last})
  math(EXPR pos "${at} * 2")
  string(SUBSTRING "${hex}" ${pos} 2 byte)
  math(EXPR index "(${crc} ^ 0x${byte}) & 0xFF")
  list(GET table ${index} t)
  math(EXPR crc "(${crc} >> 8) ^ ${t}")
endforeach()
math(EXPR words "(${covered} & 0xFFFF) | ((${crc} & 0xFFFF) << 16)" OUTPUT_FORMAT HEXADECIMAL)
# little-endian bytes of the two words: length, then CRC
string(SUBSTRING "${words}" 2 -1 words)
string(LENGTH "${words}" n)
while(n LESS 8)
  string(PREPEND words "0")
  math(EXPR n "${n} + 1")
endwhile()
string(TOLOWER "${words}" words)
string(SUBSTRING "${words}" 6 2 b0)
string(SUBSTRING "${words}" 4 2 b1)
string(SUBSTRING "${words}" 2 2 b2)
string(SUBSTRING "${words}" 0 2 b3)
string(SUBSTRING "${hex}" 0 68 head)
string(SUBSTRING "${hex}" 76 -1 tail)
set(hex "${head}${b0}${b1}${b2}${b3}${tail}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from archiver/sfx by archiver/sfx/embed.cmake; do not edit.\n"
  "#include \"archiver/sfx_stub.h\"\n\n"
  "namespace nemuris::lzh {\n\n"
  "const unsigned char kSfxStub[] = {\n${bytes}};\n"
  "const std::size_t kSfxStubSize = ${size};\n\n"
  "}  // namespace nemuris::lzh\n")
