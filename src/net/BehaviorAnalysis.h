#pragma once
// The behaviour event collector: what the user does in the shell (views and
// windows opened, by which trigger, for which stock) kept as small JSON event
// texts until the behaviour-analysis client takes them for sending. It lives
// in the service registry, so the shell and the plug-ins record into the same
// collector. Recording works only while the feature key "behavioranalysis" is
// on; otherwise every recording call does nothing.
//
// Events are recorded on the UI thread and taken on the client's threads; the
// events lock guards the events, the panel lock the panel event.

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "platform/string/String.h"

// One event as the toolkit's panel code hands it in; every field is empty
// after construction. The layout is shared with the plug-ins: keep the order.
struct _BehavAnalys {
    _BehavAnalys();

    // The extra object: one member per non-empty field (stk_id, catid,
    // trigger, layout, path, panel in that order), or the empty text when
    // all six are empty. Values go in as they are; "panel" is a JSON value.
    CString GetExtraJson() const;

    // First character: "0" a view inside the main window, "1" a window of
    // its own; the rest is the behaviour key. A key containing "panel" is a
    // panel event.
    CString m_strKey;
    CString m_strGe;
    CString m_strStkId;
    CString m_strCatId;
    CString m_strTrigger;
    CString m_strLayout;
    CString m_strPanel;
    CString m_strPath;
};

class CBehaviorAnalysis {
public:
    CBehaviorAnalysis() = default;
    ~CBehaviorAnalysis() = default;
    CBehaviorAnalysis(const CBehaviorAnalysis&) = delete;
    CBehaviorAnalysis& operator=(const CBehaviorAnalysis&) = delete;

    // Records one event and deletes the record in every case. Nothing is
    // recorded while "behavioranalysis" is off, for a null record or an empty
    // key (both logged), or when the main window gives no server time.
    void AddBehavAnalys(_BehavAnalys* event);
    // Records one event from a key text: the window-class marker, the key
    // and optionally "," and an extra text (recorded as a quoted string).
    // Nothing while "behavioranalysis" is off, for an empty key (logged) or
    // without a server time.
    void AddBehaviorKey(const CString& behaviorKey);

    // ',"log":{"events":[' + the event texts joined by "," + ']}}', emptying
    // the events; the empty text when there are none.
    CString TakeEventsJson();
    // The first panel event of the process as a one-event log text, stamped
    // with the time of taking; empties it. The empty text when there is none.
    CString TakePanelEventJson();

    // The server clock of the main window in seconds since 1970 as decimal
    // text; "0" when the window does not answer, empty when there is none.
    CString GetTimeText() const;

    // Appends one text to the JSON debug log (when the client opened it and
    // the debug switch "behavior_json_log" is on), keeping the file one
    // JSON array. Writes from several threads do not overlap.
    void WriteJsonLog(const std::string& text);

    // Hands over the opened debug log (one JSON array) and flushes it; both
    // take the log's lock.
    void SetJsonLog(std::unique_ptr<std::fstream> stream);
    void FlushJsonLog();

    // The behaviour key of a view (a layout name) or of a window of its own;
    // the empty text for a name not in the table. Names compare exactly.
    CString GetViewBehaviorKey(const CString& viewName) const;
    static CString GetWindowBehaviorKey(const CString& windowName);

    // The JSON debug log: opened by the behaviour-analysis client, null
    // until then.
    std::unique_ptr<std::fstream> m_pJsonLog;

private:
    // The event text for one record whose key is not empty.
    CString FormatEvent(const _BehavAnalys& event, const CString& extra, const CString& time) const;
    void AppendEvent(const CString& text);

    std::mutex m_eventsLock;
    std::vector<CString> m_vecEvents;  // one JSON object per event, in recording order

    std::mutex m_panelLock;
    std::map<CString, CString> m_mapPanelEvent;  // full key -> extra; at most one entry
    bool m_bPanelEventTaken = false;             // set by the first panel event, never cleared

    std::mutex m_jsonLogLock;  // UI thread and the client's threads write the debug log
};

// The registry's factory: a collector with no events.
std::shared_ptr<CBehaviorAnalysis> CreateBehaviorAnalysis();

template <>
struct SingletonFactory<CBehaviorAnalysis> {
    static std::shared_ptr<CBehaviorAnalysis> Create() { return CreateBehaviorAnalysis(); }
};
