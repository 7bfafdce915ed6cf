// The document of the single-document template: what the views show.
#pragma once

#include "platform/ui/CmdTarget.h"

#include <vector>

class CScrollView;

class CDocument : public CCmdTarget {
  public:
    // Views that outlive the document (a window whose deletion is still pending) let go of it.
    ~CDocument() override;

    void AddView(CScrollView* view);
    void RemoveView(CScrollView* view);
    CScrollView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }

    // Every view but the sender hears of the change (OnUpdate) and repaints.
    void UpdateAllViews(CScrollView* sender, LPARAM hint = 0);

    // A new, empty document: the template calls this once its frame and view exist.
    virtual BOOL OnNewDocument();
    // The frame is about to go: the document lets go of what its views show.
    virtual void OnCloseDocument();

  private:
    std::vector<CScrollView*> m_views;
};
