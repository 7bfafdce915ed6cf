// The desktop's work area: the primary screen without the panels that the desktop keeps.
#pragma once

#include "platform/WinTypes.h"

constexpr UINT SPI_GETWORKAREA = 0x0030;

// For SPI_GETWORKAREA, param points at a RECT.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* param, UINT winIni);
