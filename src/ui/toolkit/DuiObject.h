#pragma once
// The root of every object a layout describes: controls, panels and the
// object part of dialogs and popups. It carries the object's identity (id and
// name), its parent, its position rectangle, its event handler, a reference
// rectangle for the layout of its children and a creation parameter, and
// turns XML attributes into settings through SetAttribute, which every
// derived class extends: a class offers a name to its base first and handles
// it only when the base answers E_FAIL. UI thread only.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "ui/toolkit/DuiXmlNode.h"

class CControlBase;
class CDuiHandler;

class CDuiObject {
public:
    CDuiObject();
    virtual ~CDuiObject();
    CDuiObject(const CDuiObject&) = delete;
    CDuiObject& operator=(const CDuiObject&) = delete;

    virtual CDuiObject* GetParent() { return m_pParent; }
    virtual void SetParent(CDuiObject* parent) { m_pParent = parent; }
    // Each derived class answers true for its own XML class name and asks its
    // base otherwise.
    virtual BOOL IsClassName(LPCTSTR className);
    virtual LPCTSTR GetClassName() { return nullptr; }
    virtual LPCTSTR GetBaseClassName() { return nullptr; }
    virtual void SetCreateParam(const CString& param) { m_strCreateParam = param; }
    virtual CString GetCreateParam() { return m_strCreateParam; }
    // Events that child controls report; nothing here.
    virtual LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam);
    // A child asks for a repaint of a rectangle; nothing here.
    virtual int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child);
    // A scroll bar among the children moved, by whatever route (its thumb
    // dragged, an arrow clicked, its track pressed, the wheel, its rows
    // scrolled or its position set by a program): the owner shows its
    // content where the bar now stands. Told once per move, by the bar;
    // nothing here.
    virtual void OnScrollBarMoved(CControlBase*) {}
    // "id" and "name" (result 1); any other name E_FAIL, so the caller tries
    // its own names.
    virtual HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading);
    // There is no attribute-descriptor table to refill; returns 1.
    virtual int InitAttributeMap() { return 1; }
    // Applies the element's attributes in document order with "pos" last,
    // then OnInit; returns 1.
    virtual int Load(DuiXmlNode element);
    // Runs after the attributes of an element were applied.
    virtual int OnInit() { return 1; }
    // Stores the rectangle and nothing more; a control's own SetRect also
    // asks for the repaint of its old and new places.
    virtual void SetRect(int left, int top, int right, int bottom);
    virtual RECT GetRect() { return m_rc; }
    virtual void SetLayoutRect(int left, int top, int right, int bottom);
    virtual RECT GetLayoutRect() { return m_rcLayout; }

    // False when the id is 0 or the name empty; else whether the id or the
    // name (exact, with case) is this object's.
    BOOL IsThisObject(int id, const CString& name) const;

    int GetID() const { return m_uID; }
    const CString& GetName() const { return m_strName; }
    CDuiHandler* GetDuiHandler() const { return m_pDuiHandler; }
    // Attaches a handler (not owned) and tells it its object; null returns 0
    // and changes nothing.
    int SetDuiHandler(CDuiHandler* handler);
    // Puts back the handler that was attached before a temporary one (null
    // for none), so that the temporary one can go.
    void RestoreDuiHandler(CDuiHandler* previous) { m_pDuiHandler = previous; }

protected:
    // What SetAttribute answers for a name it took: 1 while the layout
    // loads, 0 when the attribute is set later.
    static HRESULT LoadingResult(BOOL loading) { return loading ? 1 : 0; }
    // The one writer of the rectangle: every move of every object passes
    // here, so that whatever lists objects by rectangle hears of it.
    void StoreRect(const RECT& rect);
    // The rectangle changed (from `previous`); nothing here.
    virtual void OnRectStored(const RECT& previous);

    CDuiObject* m_pParent = nullptr;
    int m_uID;          // from the object counter, replaced by "id"
    CString m_strName;  // "name"

private:
    RECT m_rcStored{};  // written by StoreRect only

protected:
    const RECT& m_rc = m_rcStored;             // position in client coordinates of the owning window
    CControlBase* m_pPositionOwner = nullptr;  // a control points this at itself
    CDuiHandler* m_pDuiHandler = nullptr;      // not owned
    RECT m_rcLayout{};                         // when not empty, the reference area of the children
    CString m_strCreateParam;
};
