/*
 * Holds the out-of-line destructor and the empty default of attach.
 */
#include "TrackLib/ITrackManager.h"

namespace PRX_TRACK_DELEGATE {

ITrackManager::~ITrackManager() = default;

void ITrackManager::attach(void*) {}

}  // namespace PRX_TRACK_DELEGATE
