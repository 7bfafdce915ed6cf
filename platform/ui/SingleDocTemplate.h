// Binds one document class, one frame class and one view class under one resource id, and
// makes the one document with its frame and view.
#pragma once

#include "platform/ui/FrameWnd.h"

#include <functional>
#include <memory>

class CDocument;

using DocumentFactory = std::function<CDocument*()>;
using FrameFactory = std::function<CFrameWnd*()>;

// The run-time class of T, as the template creates it.
template <typename T>
T* RuntimeClass() {
    return new T;
}

class CSingleDocTemplate {
  public:
    CSingleDocTemplate(UINT resourceId, DocumentFactory makeDocument, FrameFactory makeFrame,
                       ViewFactory makeView);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    // The empty document, in a new frame with its view the first time; null on failure.
    CDocument* OpenNewDocument();
    CDocument* GetDocument() const { return m_document.get(); }
    UINT ResourceId() const { return m_resourceId; }

    // Part index of the document string: 0 window title, 1 document name, 2 new-file name,
    // 3 filter name, 4 extension, 5 type id, 6 type name.
    std::string GetDocString(int index) const;

  private:
    UINT m_resourceId;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    std::unique_ptr<CDocument> m_document;
};
