#include "datamgr/PlainJson.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

nlohmann::json parsePlainJson(const std::string& text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    return nullptr;
}
