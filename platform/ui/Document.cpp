/*
 * Keeps the list of views on a document and passes changes to them; it holds plain pointers and
 * does not delete the views.
 */
#include "platform/ui/Document.h"

#include "platform/ui/ScrollView.h"

#include <algorithm>

CDocument::~CDocument() {
    for (CScrollView* view : m_views) {
        view->SetDocument(nullptr);
    }
}

void CDocument::AddView(CScrollView* view) {
    m_views.push_back(view);
    view->SetDocument(this);
}

void CDocument::RemoveView(CScrollView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDocument::UpdateAllViews(CScrollView* sender, LPARAM hint) {
    // OnUpdate must not add or remove views, as that would invalidate this loop.
    for (CScrollView* view : m_views) {
        if (view != sender) {
            view->OnUpdate(sender, hint);
        }
    }
}

BOOL CDocument::OnNewDocument() {
    return TRUE;
}

void CDocument::OnCloseDocument() {}
