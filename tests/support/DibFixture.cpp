/*
 * Builds DIB headers with their colour table or masks in one byte buffer, and DIB sections from
 * them. A DibInfo is filled first, its setters chaining by returning the object, and then handed
 * to DibDC, which creates the section and selects it into a memory DC. From then on the DC and the
 * bits pointer reach the same pixel memory.
 */
#include "support/DibFixture.h"

#include <algorithm>
#include <cstring>

RGBQUAD Quad(BYTE red, BYTE green, BYTE blue) {
    RGBQUAD quad{};
    quad.rgbRed = red;
    quad.rgbGreen = green;
    quad.rgbBlue = blue;
    return quad;
}

// The zeroed buffer has room for 256 colours whatever the depth, so later setters never resize it
// and pointers from Header() and Get() stay valid while the object lives unmoved.
DibInfo::DibInfo(LONG width, LONG height, WORD bpp)
    : m_bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0) {
    BITMAPINFOHEADER& header = Header();
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bpp;
    header.biCompression = BI_RGB;
}

DibInfo& DibInfo::Colours(const std::vector<RGBQUAD>& colours) {
    const std::size_t count = std::min<std::size_t>(colours.size(), 256);
    std::memcpy(m_bytes.data() + sizeof(BITMAPINFOHEADER), colours.data(), count * sizeof(RGBQUAD));
    Header().biClrUsed = static_cast<DWORD>(count);
    return *this;
}

// Meant for depths up to 8, as the table ends at 256 entries. At 4 bits the greys step by 255 / 15
// = 17.
DibInfo& DibInfo::Greys() {
    const unsigned entries = 1u << Header().biBitCount;
    std::vector<RGBQUAD> greys;
    for (unsigned i = 0; i < entries; ++i) {
        const BYTE grey = static_cast<BYTE>(i * 255 / (entries - 1));
        greys.push_back(Quad(grey, grey, grey));
    }
    return Colours(greys);
}

// The masks lie where the colour table starts, so they overwrite its first three entries.
DibInfo& DibInfo::Masks(DWORD red, DWORD green, DWORD blue) {
    const DWORD masks[3] = {red, green, blue};
    std::memcpy(m_bytes.data() + sizeof(BITMAPINFOHEADER), masks, sizeof(masks));
    Header().biCompression = BI_BITFIELDS;
    return *this;
}

BITMAPINFOHEADER& DibInfo::Header() {
    return *reinterpret_cast<BITMAPINFOHEADER*>(m_bytes.data());
}

const BITMAPINFO* DibInfo::Get() const {
    return reinterpret_cast<const BITMAPINFO*>(m_bytes.data());
}

DibDC::DibDC(const DibInfo& info) {
    void* pixels = nullptr;
    bitmap.Attach(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &pixels, nullptr, 0));
    bits = static_cast<BYTE*>(pixels);
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
}

// Nothing checks count against the section's size; the caller must stay within it.
std::vector<BYTE> DibDC::Bytes(std::size_t count) const {
    return std::vector<BYTE>(bits, bits + count);
}

void DibDC::SetBytes(std::initializer_list<BYTE> bytes) {
    std::copy(bytes.begin(), bytes.end(), bits);
}
