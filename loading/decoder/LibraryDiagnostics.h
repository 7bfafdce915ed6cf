// What the libraries under FreeImage report to handlers of their own instead of FreeImage's
// callback: libtiff prints its warnings and errors to standard error unless it is given
// handlers. The decoder gives it handlers that put them into the answer as diagnostics.
#pragma once

#include "loading/DecodedPicture.h"

// From now on libtiff's warnings and errors go into `answer`, each text once and only the first
// few. Nothing happens when libtiff is not loaded.
void RecordLibraryDiagnostics(DecodedPictureWriter& answer);
