/*
 * Creates the document and its frame on the first OpenNewDocument and keeps them, so that later
 * calls only empty the same document and update its first view.
 */
#include "platform/ui/SingleDocTemplate.h"

#include "platform/ui/Document.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WinApp.h"

#include <sstream>

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, DocumentFactory makeDocument,
                                       FrameFactory makeFrame, ViewFactory makeView)
    : m_resourceId(resourceId),
      m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView)) {}

CSingleDocTemplate::~CSingleDocTemplate() = default;

CDocument* CSingleDocTemplate::OpenNewDocument() {
    CWinApp* app = AfxGetApp();
    if (!m_document) {
        m_document.reset(m_makeDocument());
        CFrameWnd* frame = m_makeFrame();
        // On failure the frame goes before the document, because a view that has a document calls
        // RemoveView on it while being destroyed.
        if (!frame->LoadFrame(m_resourceId, m_document.get(), m_makeView)) {
            delete frame;
            m_document.reset();
            return nullptr;
        }
        if (app && !app->m_pMainWnd) {
            app->m_pMainWnd = frame;
        }
    }
    // A refusal here returns null but keeps the document and frame for the next call.
    if (!m_document->OnNewDocument()) {
        return nullptr;
    }
    if (CScrollView* view = m_document->GetFirstView()) {
        view->OnInitialUpdate();
    }
    return m_document.get();
}

// Reads lines up to the wanted one: in "A\n\nC" part 1 is empty and part 2 is "C". Part 3 is
// missing and also comes back empty.
std::string CSingleDocTemplate::GetDocString(int index) const {
    std::istringstream parts(AfxLoadString(m_resourceId));
    std::string part;
    for (int i = 0; i <= index; ++i) {
        if (!std::getline(parts, part, '\n')) {
            return {};
        }
    }
    return part;
}
