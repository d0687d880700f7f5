# The data-file key of PULIB's cipher (DataCipher.cpp): the one setting behind
# every enciphered data file (the embedded initialisation file, gid.dat, the
# game files), shared by the library and tools/datafile. 32 bytes as 64
# hexadecimal digits. Files made with one key cannot be read with another, so
# every build of the system and its tools keeps this default.
set(HALVORIN_DATAFILE_KEY "e86e779dcfab263ac77f27de7e32478f2ca7301aee927f3a290835c68661429b"
    CACHE STRING "Key of the enciphered data files (64 hexadecimal digits)")
string(LENGTH "${HALVORIN_DATAFILE_KEY}" halvorin_key_length)
if(NOT HALVORIN_DATAFILE_KEY MATCHES "^[0-9a-fA-F]+$" OR NOT halvorin_key_length EQUAL 64)
    message(FATAL_ERROR "HALVORIN_DATAFILE_KEY must be 64 hexadecimal digits")
endif()
string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "0x\\1, " halvorin_key_bytes
    "${HALVORIN_DATAFILE_KEY}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/DataFileKey_p.h CONTENT
"// Generated from the build setting HALVORIN_DATAFILE_KEY (pulib/DataFile.cmake).
#pragma once

#include <cstdint>

namespace PULIB {
inline constexpr uint8_t kDataFileKey[32] = {${halvorin_key_bytes}};
}  // namespace PULIB
")
target_include_directories(pulib PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(pulib PRIVATE OpenSSL::Crypto)
