// The view's paint of a picture, shared by the Qt view and the headless one: the part of
// the view that paintDC's clip box names, copied from the frame's canvas, or, once the view
// has been scrolled, rendered afresh through the region render. Grey wherever no picture
// pixel lies behind it: beyond the canvas after the window grew, or where a region render
// failed.
#pragma once

#include "display/DisplayThread.h"
#include "platform/gdi/DC.h"

// paintDC's viewport origin follows the scroll position, so its clip box is in the view's
// logical coordinates. Takes the worker's render lock for the whole copy.
void PaintView(CDC& paintDC, CDisplayThread& worker, bool scrolled, CDC& canvasDC, CDC& regionDC);
