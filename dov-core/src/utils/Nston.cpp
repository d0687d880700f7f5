/*
 * Function-local statics give the holder list and its lock one instance each, built on first use
 * without a data race.
 */
#include "utils/Nston.h"

namespace n11 {
namespace nston {

AbstractObject::~AbstractObject() = default;

std::list<std::unique_ptr<AbstractObject>>& initHolderList() {
    static std::list<std::unique_ptr<AbstractObject>> holders;
    return holders;
}

std::mutex& initHolderListMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace nston
}  // namespace n11
