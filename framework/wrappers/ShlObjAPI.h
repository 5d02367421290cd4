// The framework's way to the known folders, which is the foundation's.
#pragma once

#include "foundation/sysinfo/ShlObjAPI.h"

namespace Quenra {

using ShlObjAPI = Faltrix::ShlObjAPI;

} // namespace Quenra
