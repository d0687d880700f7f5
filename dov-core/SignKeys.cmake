# The signing keys of the log-service credential request (tqo::Conf): the
# one settings place of the two keys. Each is 32 lower-case hexadecimal
# digits; the credential service checks signatures with the same values, so
# every build that talks to a given service keeps that service's keys.
set(HALVORIN_SLS_SIGN_KEY_PROD "6e3a0065110b7acddfb0d3b54ceb89c7"
    CACHE STRING "Signing key of the credential request in production (32 hex digits)")
set(HALVORIN_SLS_SIGN_KEY_NONPROD "d564980662c42fa681f7040fa533830d"
    CACHE STRING "Signing key of the credential request elsewhere (32 hex digits)")
foreach(halvorin_sign_key HALVORIN_SLS_SIGN_KEY_PROD HALVORIN_SLS_SIGN_KEY_NONPROD)
    if(NOT "${${halvorin_sign_key}}" MATCHES "^[0-9a-f]+$")
        message(FATAL_ERROR "${halvorin_sign_key} must be lower-case hexadecimal digits")
    endif()
    string(LENGTH "${${halvorin_sign_key}}" halvorin_sign_key_length)
    if(NOT halvorin_sign_key_length EQUAL 32)
        message(FATAL_ERROR "${halvorin_sign_key} must be 32 hexadecimal digits")
    endif()
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/SignKeys_p.h CONTENT
"// Generated from the build settings HALVORIN_SLS_SIGN_KEY_PROD and
// HALVORIN_SLS_SIGN_KEY_NONPROD (dov-core/SignKeys.cmake).
#pragma once

namespace tqo {
inline constexpr char kSignKeyProd[] = \"${HALVORIN_SLS_SIGN_KEY_PROD}\";
inline constexpr char kSignKeyNonProd[] = \"${HALVORIN_SLS_SIGN_KEY_NONPROD}\";
}  // namespace tqo
")
target_include_directories(tqo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
