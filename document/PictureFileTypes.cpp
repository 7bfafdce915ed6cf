/*
 * Derives the Open dialog's filter and the known picture extensions from one literal filter string
 * and from the formats that FreeImage reports. The string's first entry is parsed into a list,
 * FreeImage's readable extensions are appended to it, and the appended part is written back into a
 * copy of the string. Each derived value is a function-local static, built on the first call and
 * then returned by reference, so a format registered with FreeImage later is not picked up.
 */
#include "document/PictureFileTypes.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>

// The first label and pattern pair is parsed by PictureExtensions(), so its patterns must stay in
// lower case, with no space before a ";": they are compared as they stand with a lower-cased
// extension.
const char* const kOpenPictureFilter =
    "Supported graphical formats |"
    "*.bmp;*.cut;*.dds;*.g3; *.gif;*.hdr;*.ico;*.iff;*.lbm;*.jng;*.jpg;*.jif;*.jpeg; "
    "*.jpe;*.koa;*.mng;*.pbm;*.pcd;*.pcx;*.pgm;*.png;*.ppm; *.psd;*.ras;*.sgi;*.tga;"
    "*.targa;*.tif;*.tiff;*.wap;*.wbmp; *.wbm;*.xbm;*.xpm|"
    " Windows or OS/2 Bitmap (*.bmp)|*.bmp|"
    " Dr. Halo (*.cut)|*.cut|"
    " DirectX Surface (*.dds)|*.dds|"
    " Raw fax format CCITT G.3 (*.g3)|*.g3|"
    " Graphics Interchange Format (*.gif)|*.gif|"
    " High Dynamic Range (*.hdr)|*.hdr|"
    " Windows Icon (*.ico)|*.ico|"
    " IFF Interleaved Bitmap (*.iff,*.lbm)|*.iff;*.lbm|"
    " JPEG Network Graphics (*.jng)|*.jng|"
    " JPEG-JFIF Compliant (*.jpg,*.jif,*.jpeg,*.jpe)|*.jpg;*.jif;*.jpeg;*.jpe|"
    " C64 Koala Graphics (*.koa)|*.koa|"
    " Multiple Network Graphics (*.mng)|*.mng|"
    " Portable Bitmap (ASCII) (*.pbm)|*.pbm|"
    " Portable Bitmap (RAW) (*.pbm)|*.pbm|"
    " Kodak PhotoCD (*.pcd)|*.pcd|"
    " Zsoft Paintbrush (*.pcx)|*.pcx|"
    " Portable Greymap (ASCII) (*.pgm)|*.pgm|"
    " Portable Greymap (RAW) (*.pgm)|*.pgm|"
    " Portable Network Graphics (*.png)|*.png|"
    " Portable Pixelmap (ASCII) (*.ppm)|*.ppm|"
    " Portable Pixelmap (RAW) (*.ppm)|*.ppm|"
    " Adobe Photoshop (*.psd)|*.psd|"
    " Sun Raster Image (*.ras)|*.ras|"
    " Silicon Graphics SGI image format (*.sgi)|*.sgi|"
    " Truevision Targa (*.tga,*.targa)|*.tga;*.targa|"
    " Tagged Image File Format (*.tif,*.tiff)|*.tif;*.tiff|"
    " Wireless Bitmap (*.wap,*.wbmp,*.wbm)|*.wap;*.wbmp;*.wbm|"
    " X11 Bitmap Format (*.xbm)|*.xbm|"
    " X11 Pixmap Format (*.xpm)|*.xpm|"
    " All files (*.*)|*.*|"
    "|";

const std::vector<std::string>& PictureExtensions() {
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> list;
        const std::string filter = kOpenPictureFilter;
        const auto begin = filter.find('|') + 1;
        const std::string patterns = filter.substr(begin, filter.find('|', begin) - begin);
        std::string::size_type at = 0;
        // Searching for "*." rather than splitting at ";" skips the spaces that follow some
        // separators: "*.g3; *.gif" yields "g3" and "gif". After the last pattern find() gives
        // npos, and substr() stops at the end.
        while ((at = patterns.find("*.", at)) != std::string::npos) {
            at += 2;
            list.push_back(patterns.substr(at, patterns.find(';', at) - at));
        }
        return list;
    }();
    return extensions;
}

const std::vector<std::string>& ReadableExtensions() {
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> list = PictureExtensions();
        for (int format = 0; format < FreeImage_GetFIFCount(); ++format) {
            const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
            const char* names = FreeImage_GetFIFExtensionList(fif);
            // The null test must come before the std::string below is built from the pointer.
            if (!FreeImage_FIFSupportsReading(fif) || !names) {
                continue;
            }
            std::string all = names;
            std::transform(all.begin(), all.end(), all.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::string::size_type at = 0;
            // A last name without a comma ends at all.size(), which moves `at` past the end and
            // stops the loop; an empty list makes one pass that adds nothing.
            while (at <= all.size()) {
                const auto comma = std::min(all.find(',', at), all.size());
                const std::string extension = all.substr(at, comma - at);
                if (!extension.empty() &&
                    std::find(list.begin(), list.end(), extension) == list.end()) {
                    list.push_back(extension);
                }
                at = comma + 1;
            }
        }
        return list;
    }();
    return extensions;
}

const std::string& OpenPictureFilter() {
    static const std::string filter = [] {
        std::string text = kOpenPictureFilter;
        std::string more;
        const auto& all = ReadableExtensions();
        // ReadableExtensions() starts with a copy of PictureExtensions(), so the indexes from that
        // size on are just the added ones.
        for (std::size_t i = PictureExtensions().size(); i < all.size(); ++i) {
            more += ";*." + all[i];
        }
        // The second "|" closes the first entry's patterns: "A|*.bmp|" with ";*.xyz" becomes
        // "A|*.bmp;*.xyz|".
        text.insert(text.find('|', text.find('|') + 1), more);
        return text;
    }();
    return filter;
}

bool HasPictureExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    // "scan.JPG" gives "jpg"; a path ending in a dot gives an empty text, which matches no entry.
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& known = ReadableExtensions();
    return std::find(known.begin(), known.end(), extension) != known.end();
}
