#pragma once

#include "abi.h"

namespace quorvale::vst3 {

// The host application object every plug-in is initialised with. It creates the messages and
// attribute lists that a component and its controller send each other through their
// connection points. One object serves the whole process.
IHostApplication* hostContext();

} // namespace quorvale::vst3
