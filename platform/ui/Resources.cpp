/*
 * Looks up strings by id in one resource set shared by the whole program; an unknown id, or no set
 * at all, gives an empty string.
 */
#include "platform/ui/Resources.h"

namespace {

const ResourceSet* current = nullptr;

// "Open a file\nOpen" splits into the prompt "Open a file" and the tool tip "Open"; without a
// newline the whole text is the prompt and the tip is empty.
std::string Part(UINT id, bool afterNewline) {
    const std::string text = AfxLoadString(id);
    const auto newline = text.find('\n');
    if (newline == std::string::npos) {
        return afterNewline ? std::string() : text;
    }
    return afterNewline ? text.substr(newline + 1) : text.substr(0, newline);
}

}  // namespace

// Only the pointer is kept, so the set must outlive its use; null brings back the empty set.
void AfxSetResources(const ResourceSet* resources) {
    current = resources;
}

const ResourceSet& AfxGetResources() {
    static const ResourceSet none;
    return current ? *current : none;
}

std::string AfxLoadString(UINT id) {
    const auto& strings = AfxGetResources().strings;
    const auto found = strings.find(id);
    return found == strings.end() ? std::string() : found->second;
}

std::string AfxCommandPrompt(UINT id) {
    return Part(id, false);
}

std::string AfxCommandToolTip(UINT id) {
    return Part(id, true);
}
