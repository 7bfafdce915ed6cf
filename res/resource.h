// Resource and command ids of the viewer; the framework's own are in FrameworkIds.h.
#pragma once

#include "platform/ui/FrameworkIds.h"

constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDR_MAINFRAME = 128;   // menu, accelerators, toolbar, icon, document string
constexpr UINT IDR_KORVELTYPE = 129;  // the document type's icon
constexpr UINT IDS_ZOOM_PANE = 129;   // 37 spaces: the zoom pane's width and its blank text

constexpr UINT ID_FIT_IMAGE_OLD = 32773;  // a string that no command uses
constexpr UINT ID_VIEW_FIT_IMAGE = 32775;
// The Rescale mode items' commands, 32782 to 32790, are in the rescale modes' table
// (display/RescaleModes.h), which the menu is built from.
constexpr UINT ID_CANCEL_OPEN = 32791;  // Esc: stop opening a picture
constexpr UINT ID_NEXT_PAGE = 32792;
constexpr UINT ID_PREVIOUS_PAGE = 32793;
