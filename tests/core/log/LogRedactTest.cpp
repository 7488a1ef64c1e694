#include "core/log/LogRedact.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RedactCase {
    const char* input;
    const char* expected;
};

const RedactCase kCases[] = {
    // JSON members, keys ignoring case, with and without spaces.
    RedactCase{R"({"uid":"A123","upw":"s3cret"})", R"({"uid":"A123","upw":"***"})"},
    RedactCase{R"({"UPW" : "s3cret", "Otp":"123456"})", R"({"UPW" : "***", "Otp":"***"})"},
    RedactCase{R"({"pw":"a","password":"b","token":"c","ak":"d"})",
               R"({"pw":"***","password":"***","token":"***","ak":"***"})"},
    RedactCase{R"({"access_token":"x.y.z","newPassword":"n","refreshToken":"r"})",
               R"({"access_token":"***","newPassword":"***","refreshToken":"***"})"},
    // Escaped quotes inside a secret do not end it early.
    RedactCase{R"({"pw":"a\"b\\","next":1})", R"({"pw":"***","next":1})"},
    // A bare number or word is masked too, keeping the JSON valid.
    RedactCase{R"({"otp": 123456, "ok":true})", R"({"otp": "***", "ok":true})"},
    RedactCase{R"({"otp":123456})", R"({"otp":"***"})"},
    // Keys that only look alike and values that look like keys stay as they are.
    RedactCase{R"({"akey":"1","pwx":"2","tokens":3,"name":"token"})",
               R"({"akey":"1","pwx":"2","tokens":3,"name":"token"})"},
    // Even an empty secret is masked: the log never tells whether one was set.
    RedactCase{R"({"pw":""})", R"({"pw":"***"})"},
    RedactCase{"pw=&x=1", "pw=***&x=1"},
    // Nested objects are walked; an object as a secret's value is left alone.
    RedactCase{R"({"user":{"id":"u","pw":"p"},"token":{"kind":"x"}})",
               R"({"user":{"id":"u","pw":"***"},"token":{"kind":"x"}})"},
    // Form and query text.
    RedactCase{"uid=A123&upw=s3cret&otp=999999", "uid=A123&upw=***&otp=***"},
    RedactCase{"https://h/api?TOKEN=abc%3D%3D&x=1", "https://h/api?TOKEN=***&x=1"},
    RedactCase{"token=a+b==; path=/", "token=***; path=/"},
    RedactCase{"mypw=1 tokenize=2 ak=3", "mypw=*** tokenize=2 ak=***"},
    // Form text inside a JSON string value.
    RedactCase{R"({"body":"uid=u&pw=p","url":"/x?token=t"})",
               R"({"body":"uid=u&pw=***","url":"/x?token=***"})"},
    // Text around secrets, including non-ASCII, is kept byte for byte.
    RedactCase{"登入 {\"upw\":\"密碼\"} 完成", "登入 {\"upw\":\"***\"} 完成"},
    // Unterminated input does not run past the end.
    RedactCase{R"({"pw":"abc)", R"({"pw":"***")"},
    RedactCase{R"({"pw":)", R"({"pw":)"},
    RedactCase{"", ""},
};

TEST(LogRedactTest, MasksSecretValuesOnly) {
    for (const RedactCase& c : kCases) {
        EXPECT_EQ(c.expected, RedactSecrets(std::string(c.input))) << "input: " << c.input;
    }
}

TEST(LogRedactTest, MasksWideText) {
    EXPECT_EQ(CString(L"登入 {\"upw\":\"***\"} pw=***&x=1"),
              RedactSecrets(CString(L"登入 {\"upw\":\"密碼\"} pw=secret&x=1")));
}

}  // namespace
