#pragma once
#include <QtGlobal>

namespace testsupport {

// A TCP port on 127.0.0.1 that was free a moment ago (the system picks it). Peers that
// fail to bind it start again on another one.
quint16 freeLoopbackPort();

} // namespace testsupport
