#pragma once
// The server-configuration and login record, RZB::_RZB: what the client
// learns about its servers (application version, disclaimer, announcements,
// the address list of every server kind), its identity texts and the signed-in
// member. One instance lives in the service registry (CSingletonManager); the
// start-up stages and the sign-in write it, the shell and both plug-ins read
// it from there. The plug-ins include this header: the members, their order
// and their types are what they are built against, so members that the shell
// itself never fills keep their place.
//
// No lock guards the record: its writers are the start-up stages and the
// sign-in, which run one after the other; readers come afterwards.

#include <map>
#include <vector>

#include "platform/mfc/Array.h"
#include "platform/string/String.h"

// One published announcement of the announcement list: id, t (title),
// p (show policy), k (kind), c, sdt (start time).
struct AnnouncementListItem {
    CString id;
    CString t;
    CString p;
    CString k;
    CString c;
    CString sdt;
};

// One TV channel of the channel list.
struct TvChannelItem {
    CString n;
    CString t;
    CString url;
    CString s;
    int seq = 0;
};

namespace RZB {

// One server address of a server list. sl is the server-location number
// where the list gives one; extra carries a list's own value (the "ct" of a
// trade server), otherwise 0.
struct _ip_port {
    CString ip;
    int port = 0;
    int sl = 0;
    int extra = 0;
};

struct _trade_server {
    CString name;
    CArray<_ip_port> ip;
};

struct _quote_server {
    CString ip;
    int port = 0;
};

// Filled by the plug-ins only.
struct _quote_serverKind {
    CString name;
    CArray<_quote_server> servers;
};

struct _announcement {
    wchar_t type = 0;  // first character of "type", 0 when missing
    wchar_t occasion = 0;
    CString title;
    CString url;
    CString sd;
    CString ed;
};

// Filled by the plug-ins only.
struct _KeyToken {
    CString first;
    CString second;
    CString third;
};

// Filled by the plug-ins only.
struct _appsource {
    CString name;
    CString url;
};

// A record of fifteen texts; filled by the plug-ins only.
struct _text_record {
    CString texts[15];
};

struct _RZB {
    // Application version offered by the server information ("app").
    CString ver;
    CString vn;
    CString url;
    bool enforce = false;  // the update is mandatory
    CString desc;
    CString platform_os;  // name of the running system, as sent in "platform_os"
    CString disclaimer_id;
    CString disclaimer_title;
    CString disclaimer_content;  // URL-decoded
    CArray<_announcement> ann;
    CArray<_appsource> appsource;
    // Server lists.
    CArray<_trade_server> trade;
    CArray<_quote_server> quote;  // servers of kind "PIKE"
    CArray<_quote_serverKind> quote_kind;
    CArray<CString> tf;    // REST bases: "base;sl" as received, the bare base after the backup
    CArray<_ip_port> wnz;  // information servers (framed TCP)
    CArray<_KeyToken> key_token;
    CArray<CString> cdn;   // download bases
    CArray<CString> news;  // news-site bases
    CArray<_ip_port> ai;
    CArray<_ip_port> kelto;  // member-centre servers (framed TCP)
    std::vector<_ip_port> dlv;
    std::vector<CString> muro;
    std::vector<CString> ex;  // crash-report server bases
    std::vector<_ip_port> news_servers;
    std::vector<CString> unused_texts;
    // Announcements and channels.
    std::vector<AnnouncementListItem> announcement_list;
    CString pub_t;
    CString pub_d;
    CString pub_k;
    CString pub_sdt;
    CString pub_url;
    // Positions in the lists above.
    int tf_index = 0;
    int unused_index = 0;
    int trade_index = 0;
    int quote_index = 0;
    CString server_location;
    CString unused_text;
    // The signed-in member.
    CString uid;
    CString token;
    CString vornel_token;
    CString mem;
    // Client identity.
    CString pid;
    CString app_key;
    CString app_ver;
    CString account;
    CString hid;
    CString machine_id;
    CString computer_key;
    int login_way = 0;  // 0 password, 1 one-time code
    std::vector<_text_record> unused_records;
    std::map<int, CString> authority;  // "mid" -> "push"
    CString account_extra;
    int portfolio_count = 0;
    std::vector<TvChannelItem> tv_channels;
    int self_platform = 0;
};

}  // namespace RZB
