/*
 * Checks the HTTP value types without sending anything: header storage, the readings a response
 * derives from its headers, request defaults and bodies, and multipart framing. The response
 * readings are built from the header type tested first, and the multipart form hands its result
 * over as a request whose body is a list of pieces.
 */
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MultipartFormData.h"
#include "platform/network/URLRequest.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

TEST(HTTPHeadersTest, NamesAreCaseInsensitiveAndOrderIsKept) {
    HTTPHeaders h;
    h.set("Content-Type", "text/html");
    h.set("X-B", "1");
    // Setting an existing name replaces its value but keeps its first spelling and place, while
    // add appends to the value after a comma. Four calls thus leave two fields.
    h.set("content-type", "application/json");
    h.add("x-b", "2");
    EXPECT_EQ(h.value("CONTENT-TYPE").value_or(""), "application/json");
    EXPECT_EQ(h.value("X-B").value_or(""), "1, 2");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h.fields()[0].first, "Content-Type");
    h.remove("CONTENT-type");
    EXPECT_FALSE(h.contains("Content-Type"));
    EXPECT_FALSE(h.value("missing"));
}

TEST(HTTPURLResponseTest, LengthAndTypeReadings) {
    struct Case {
        std::string length, type;
        std::int64_t expected;
        std::string mime, charset;
    };
    // An empty string here means the header is not set at all. The first length does not fit in 32
    // bits; blanks around a number are ignored, while trailing letters or a minus sign give -1,
    // the same as no length. Type and charset come back in lower case, without quotes, and other
    // parameters such as format are passed over.
    std::vector<Case> cases{
        {"5000000000", "Application/JSON; Charset=UTF-8", 5000000000LL, "application/json", "utf-8"},
        {" 12 ", "text/html;charset=\"gbk\"", 12, "text/html", "gbk"},
        {"", "image/png", -1, "image/png", ""},
        {"12x", "", -1, "", ""},
        {"-3", "text/plain; format=flowed", -1, "text/plain", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length + " / " + c.type);
        HTTPHeaders h;
        if (!c.length.empty()) {
            h.set("content-length", c.length);
        }
        if (!c.type.empty()) {
            h.set("content-type", c.type);
        }
        HTTPURLResponse r("http://h/x", 200, h);
        EXPECT_EQ(r.expectedContentLength(), c.expected);
        EXPECT_EQ(r.mimeType(), c.mime);
        EXPECT_EQ(r.textEncodingName(), c.charset);
    }
}

TEST(URLRequestTest, DefaultsAndBodies) {
    URLRequest r("http://h/");
    EXPECT_EQ(r.httpMethod(), "GET");
    EXPECT_EQ(r.timeoutInterval(), 60);
    EXPECT_EQ(r.cachePolicy(), URLRequest::UseProtocolCachePolicy);
    EXPECT_FALSE(r.hasBody());
    // The body and the stream exclude each other: setting one empties the other, so a request
    // never carries both.
    r.setHTTPBody("a=1");
    r.setHTTPBodyStream({BodyPiece{"x", {}}});
    EXPECT_TRUE(r.httpBody().empty());
    EXPECT_EQ(r.httpBodyStream().size(), 1u);
    r.setHTTPBody("b");
    EXPECT_TRUE(r.httpBodyStream().empty());
}

TEST(MultipartFormDataTest, PartsAreFramedByTheBoundaryAndNamesCannotBreakHeaders) {
    MultipartFormData form(URLRequest("http://h/upload"));
    form.appendPartWithFormData("v1", "field");
    // The quote and line break in the name would end the header early. They are written as %22,
    // %0D and %0A, so the rest stays inside the quoted name.
    form.appendPartWithFileData("PNG", "pic\"\r\nX-Evil: 1", "a.png", "image/png");
    // A file that cannot be read is refused and adds no part, so the expected body below has just
    // two.
    EXPECT_FALSE(form.appendPartWithFileURL("/no/such/file.jpg", "file"));
    URLRequest r = form.finalize();
    EXPECT_EQ(r.valueForHTTPHeaderField("Content-Type"), "multipart/form-data; boundary=" + form.boundary());
    std::string body;
    for (const auto& piece : r.httpBodyStream()) {
        body += piece.bytes;
    }
    // Each part opens with two dashes and the boundary, and the closing line has two more dashes
    // after it.
    std::string b = "--" + form.boundary();
    EXPECT_EQ(body, b + "\r\nContent-Disposition: form-data; name=\"field\"\r\n\r\nv1\r\n" + b +
                        "\r\nContent-Disposition: form-data; name=\"pic%22%0D%0AX-Evil: 1\"; filename=\"a.png\"\r\n"
                        "Content-Type: image/png\r\n\r\nPNG\r\n" +
                        b + "--\r\n");
    // The extension is matched without regard to case.
    EXPECT_EQ(MultipartFormData::mimeTypeForPath("/x/Photo.JPG"), "image/jpeg");
    EXPECT_EQ(MultipartFormData::mimeTypeForPath("/x/data.bin"), "application/octet-stream");
}

} // namespace
