# cmake -DINPUT=SFX.EXE -DOUTPUT=sfx_stub.cpp -DLIMIT=16384 -P embed.cmake
# Turns the extractor image into the C++ array that archiver/sfx_stub.h declares.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(size GREATER LIMIT)
  message(FATAL_ERROR "DOS extractor is ${size} bytes, more than ${LIMIT}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from archiver/sfx by archiver/sfx/embed.cmake; do not edit.\n"
  "#include \"archiver/sfx_stub.h\"\n\n"
  "namespace nemuris::lzh {\n\n"
  "const unsigned char kSfxStub[] = {\n${bytes}};\n"
  "const std::size_t kSfxStubSize = ${size};\n\n"
  "}  // namespace nemuris::lzh\n")
