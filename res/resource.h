// Resource and command ids of the viewer; the framework's own are in FrameworkIds.h.
#pragma once

#include "platform/ui/FrameworkIds.h"

constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDR_MAINFRAME = 128;     // menu, accelerators, toolbar, icon, document string
constexpr UINT IDR_KORVELTYPE = 129;    // the document type's icon
constexpr UINT IDS_ZOOM_PANE = 129;     // 37 spaces: the zoom pane's width and its blank text
constexpr UINT IDS_PICTURE_PANE = 130;  // the picture pane's width and its blank text

constexpr UINT ID_FIT_IMAGE_OLD = 32773;  // a string that no command uses
constexpr UINT ID_VIEW_FIT_IMAGE = 32775;
// The Rescale mode items' commands, 32782 to 32790, are in the rescale modes' table
// (display/RescaleModes.h), which the menu is built from.
constexpr UINT ID_CANCEL_OPEN = 32791;  // Esc: stop opening a picture, else leave full screen

// The everyday keys: zoom, scroll, the pictures beside this one, full screen, the trash.
constexpr UINT ID_VIEW_ZOOM_IN = 32800;
constexpr UINT ID_VIEW_ZOOM_OUT = 32801;
constexpr UINT ID_VIEW_ACTUAL_SIZE = 32802;
constexpr UINT ID_VIEW_FULL_SCREEN = 32803;
// What Esc does while no open runs.
constexpr UINT ID_VIEW_LEAVE_FULL_SCREEN = 32804;
constexpr UINT ID_GO_NEXT = 32805;
constexpr UINT ID_GO_PREVIOUS = 32806;
// Right and Left: the next or previous picture while the picture fits across, else a scroll.
constexpr UINT ID_GO_RIGHT = 32807;
constexpr UINT ID_GO_LEFT = 32808;
constexpr UINT ID_SCROLL_UP = 32809;
constexpr UINT ID_SCROLL_DOWN = 32810;
constexpr UINT ID_SCROLL_PAGE_UP = 32811;
constexpr UINT ID_SCROLL_PAGE_DOWN = 32812;
constexpr UINT ID_SCROLL_TOP = 32813;
constexpr UINT ID_SCROLL_BOTTOM = 32814;
constexpr UINT ID_FILE_MOVE_TO_TRASH = 32815;

// Pages of a file that holds several.
constexpr UINT ID_NEXT_PAGE = 32792;
constexpr UINT ID_PREVIOUS_PAGE = 32793;
