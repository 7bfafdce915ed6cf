/*
 * Asks the responder for a path and settles what the caller gets back. The constructor parses the
 * filter string once, and DoModal loops until the user cancels or a path is accepted.
 */
#include "platform/ui/FileDialog.h"

#include "platform/thread/MessageBox.h"
#include "platform/ui/FrameworkIds.h"

#include <filesystem>
#include <sstream>

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// Patterns may carry spaces after their semicolons.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char*,
                         DWORD flags, const char* filter)
    : m_open(openFileDialog),
      m_defaultExtension(defaultExtension ? defaultExtension : ""),
      m_flags(flags),
      m_filters(ParseFilter(filter ? filter : "")) {}

std::vector<FileFilter> CFileDialog::ParseFilter(const std::string& filter) {
    std::vector<FileFilter> filters;
    const std::vector<std::string> parts = Split(filter, '|');
    // For "Pictures|*.bmp; *.dib||" the parts are the text, the patterns and one empty string, so
    // index 0 makes an entry and index 2 has no partner and ends the loop. Writing index + 1
    // avoids subtracting from a size of 0.
    for (std::size_t index = 0; index + 1 < parts.size(); index += 2) {
        // An empty text is the closing "||", so whatever follows it is ignored.
        if (parts[index].empty()) {
            break;
        }
        FileFilter entry{parts[index], {}};
        for (const std::string& pattern : Split(parts[index + 1], ';')) {
            entry.patterns.push_back(Trimmed(pattern));
        }
        filters.push_back(std::move(entry));
    }
    return filters;
}

int CFileDialog::DoModal() {
    for (;;) {
        const auto chosen = AfxGetDialogResponder().ChooseFile({m_open, m_filters});
        if (!chosen) {
            return IDCANCEL;
        }
        std::filesystem::path path(*chosen);
        // The extension goes on before the check for an existing file, so that the question is
        // about the file really meant: "plan" with "bmp" asks about "plan.bmp".
        if (!m_open && !m_defaultExtension.empty() && !path.has_extension()) {
            path += "." + m_defaultExtension;
        }
        if (!m_open && (m_flags & OFN_OVERWRITEPROMPT) && std::filesystem::exists(path)) {
            const std::string question =
                path.filename().string() + " already exists.\nDo you want to replace it?";
            if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                continue;
            }
        }
        // Set only on acceptance, so a cancelled dialog leaves the earlier path in place.
        m_path = path.string();
        return IDOK;
    }
}
