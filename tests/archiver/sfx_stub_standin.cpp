// A stand-in for the DOS extractor image, for builds of the archiver outside CMake (the fuzz
// targets, the benchmark): the commands only copy these bytes in front of an archive.
#include "archiver/sfx_stub.h"
namespace nemuris::lzh {
const unsigned char kSfxStub[] = {'M', 'Z', 0x20, 0, 1, 0};
const std::size_t kSfxStubSize = sizeof kSfxStub;
}  // namespace nemuris::lzh
