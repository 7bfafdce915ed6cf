// Resource and command ids of the viewer; the framework's own are in FrameworkIds.h.
#pragma once

#include "platform/ui/FrameworkIds.h"

constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDR_MAINFRAME = 128;   // menu, accelerators, toolbar, icon, document string
constexpr UINT IDR_KORVELTYPE = 129;  // the document type's icon
constexpr UINT IDS_ZOOM_PANE = 129;   // 37 spaces: the zoom pane's width and its blank text

constexpr UINT ID_FIT_IMAGE_OLD = 32773;  // a string that no command uses
constexpr UINT ID_VIEW_FIT_IMAGE = 32775;
constexpr UINT ID_RESCALE_NO_FILTER = 32782;
constexpr UINT ID_RESCALE_LOWPASS = 32783;
constexpr UINT ID_RESCALE_NEAREST = 32784;
constexpr UINT ID_RESCALE_LINEAR = 32785;
constexpr UINT ID_RESCALE_PNM = 32786;
constexpr UINT ID_RESCALE_BILINEAR = 32787;
constexpr UINT ID_RESCALE_BOX = 32788;
constexpr UINT ID_RESCALE_AREAMAP = 32789;
constexpr UINT ID_RESCALE_AREA_LINEAR = 32790;
constexpr UINT ID_CANCEL_OPEN = 32791;  // Esc: stop opening a picture
constexpr UINT ID_NEXT_PAGE = 32792;
constexpr UINT ID_PREVIOUS_PAGE = 32793;
