/*
 * Converts the game id text to UTF-8 and reads it with std::stoll, turning its exceptions into
 * false and a message.
 */
#include "datamgr/GameId.h"

#include <exception>
#include <string>

#include "pulib/StringUtil.h"

bool parseGameId(const std::wstring& text, int64_t& id, std::string& error) {
    try {
        id = std::stoll(PULIB::WStringToUtf8(text));
        return true;
    } catch (const std::exception& e) {  // std::invalid_argument, std::out_of_range
        error = e.what();
        return false;
    }
}
