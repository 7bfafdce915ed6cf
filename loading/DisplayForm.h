// The form of a picture that the display draws.
//
// The scalers draw 8-bit grey, 1-bit black-and-white, 24-bit and opaque 32-bit pictures as
// their bytes say, and the display draws those pictures themselves. Every other picture is
// drawn through a form made once when it is opened, off the GUI thread: a colour palette
// becomes 24-bit colour, a grey palette other than the plain ramp 8-bit grey levels, 16-bit
// 5-5-5 and 5-6-5 pixels 24-bit colour, 16 bits a channel 8 bits a channel, floating-point
// and high dynamic range pictures a tone-mapped 8 bits a channel, and the other types
// FreeImage knows a linear scale of their range to 8 bits. CMYK inks become 24-bit sRGB
// colours. A picture whose profile is not sRGB's, colours or grey levels alike, is converted
// to sRGB (ColourProfile.h). The picture itself stays as it was loaded: Save As writes it.
//
// A picture with an alpha channel, or with transparent palette entries, is shown over a
// checkerboard. Its form is two planes that every scaler draws as it draws any picture: the
// colour premultiplied by the alpha, at 24 bits, and the alpha as 8-bit levels. Every mode
// computes each screen pixel's colour and alpha with the same weights, so that the compositing
// after the scaler (display/Checkerboard.h) sees the average of premultiplied colour: scaled
// edges show no dark or light fringe. A 32-bit picture whose fourth bytes are all 255 is opaque
// and drawn as it is.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <optional>
#include <string>

// Whether a picture of this type and depth can be shown at all. FreeImage converts every
// type but complex numbers to a standard bitmap.
bool CanDisplay(FIBITMAP* picture);

class DisplayForm {
  public:
    DisplayForm() = default;
    ~DisplayForm();
    DisplayForm(DisplayForm&& other) noexcept;
    DisplayForm& operator=(DisplayForm&& other) noexcept;
    DisplayForm(const DisplayForm&) = delete;
    DisplayForm& operator=(const DisplayForm&) = delete;

    // What the scalers draw: the picture itself, or a standard bitmap of the form's own.
    FIBITMAP* Colour() const { return m_colour; }
    // The coverage of each pixel, 8-bit levels of the colour's size; null for an opaque
    // picture. The colour is then premultiplied by it.
    FIBITMAP* Alpha() const { return m_alpha; }
    // True when the form holds a bitmap of its own.
    bool IsCopy() const { return m_colour && m_colour != m_picture; }
    // The bytes of pixel data the form holds beside the picture.
    std::size_t Bytes() const;

  private:
    friend std::optional<DisplayForm> MakeDisplayForm(FIBITMAP* picture);

    FIBITMAP* m_picture = nullptr;  // the caller's
    FIBITMAP* m_colour = nullptr;   // owned when it is not the picture
    FIBITMAP* m_alpha = nullptr;    // owned
};

// The form of `picture`, which must outlive it. Nothing when the picture cannot be displayed
// (CanDisplay) or its form does not fit in memory.
std::optional<DisplayForm> MakeDisplayForm(FIBITMAP* picture);

// A picture that BMP cannot hold at its own depth, or inks, is saved as it is shown: the
// standard bitmap of 8 bits a channel that its display starts from, owned by the caller. Null
// when BMP holds the picture itself, or the conversion fails.
FIBITMAP* MakeSavedForm(FIBITMAP* picture);

// What Save As tells the user when it wrote MakeSavedForm's bitmap in place of the picture.
std::string SavedFormNote(FIBITMAP* picture);
