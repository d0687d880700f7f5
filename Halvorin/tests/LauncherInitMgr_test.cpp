/*
 * Tests of the init-data singleton CLauncherInitMgr. parse() reads one JSON text into public
 * fields: it logs and skips members of the wrong type and keeps the default of any member that is
 * absent. init() reads ":/resource/init.dat" from a registered rcc image and parses it. The
 * fixture resets the singleton before and after each test and routes logs to a recording tree. The
 * init tests register either the build's own rcc image or a copy whose enciphered JSON was
 * rewritten in place.
 */
#include "datamgr/LauncherInitMgr.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QResource>
#include <QtEndian>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ServiceTables.h"
#include "filelog/Leaf.h"
#include "pulib/ByteBuffer.h"
#include "pulib/EncryptedFile.h"
#include "timber_test/RecordingTree.h"

namespace {

using timber_test::RecordingTree;
using LanguageList = std::vector<std::pair<std::string, std::string>>;

// The manager is one process-wide instance, so it is reset on both sides of every test; without
// that, fields set by one test would leak into the next.
class LauncherInitMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr().resetForTesting();
        log_ = RecordingTree::plantAlone();
    }
    void TearDown() override {
        timber::Forest::instance().uprootAll();
        mgr().resetForTesting();
    }
    static CLauncherInitMgr& mgr() { return CLauncherInitMgr::getInstance(); }

    std::shared_ptr<RecordingTree> log_;
};

// Registers an rcc image (with ":/resource/init.dat") for the life of the object.
class RegisteredResource {
public:
    // QResource::registerResource keeps a pointer to these bytes rather than a copy, so rcc_ must
    // live as long as the registration, and the destructor unregisters with the same pointer.
    explicit RegisteredResource(QByteArray rcc) : rcc_(std::move(rcc)) {
        registered_ = QResource::registerResource(data());
    }
    ~RegisteredResource() {
        if (registered_) {
            QResource::unregisterResource(data());
        }
    }
    bool registered() const { return registered_; }

private:
    const uchar* data() const { return reinterpret_cast<const uchar*>(rcc_.constData()); }

    QByteArray rcc_;
    bool registered_ = false;
};

// The rcc image of the build's init.dat (stored uncompressed).
QByteArray BuiltInitResource() {
    QFile file(HALVORIN_INIT_RCC);
    // Gives an empty array when the file cannot be opened; registering that fails, and each test's
    // ASSERT on registered() then stops it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(LauncherInitMgrTest, ParsesEveryKey) {
    ASSERT_TRUE(mgr().parse(R"({
        "channel_name": "chan", "env": "uat", "region": "global", "app_name": "Product",
        "local": "zh_CN", "user_agreement": "https://a/tos", "privacy_agreement": "https://a/pp",
        "language_list": [{"zh_CN": "Chinese", "en": "English"}, {"de": "Deutsch"}]})"));
    EXPECT_EQ(mgr().channel_name, "chan");
    EXPECT_EQ(mgr().env, "uat");
    EXPECT_EQ(mgr().region, "global");
    EXPECT_EQ(mgr().app_name, "Product");
    EXPECT_EQ(mgr().local, "zh_CN");
    EXPECT_EQ(mgr().user_agreement, "https://a/tos");
    EXPECT_EQ(mgr().privacy_agreement, "https://a/pp");
    // Within one object the keys come in byte order.
    EXPECT_EQ(mgr().language_list,
              (LanguageList{{"en", "English"}, {"zh_CN", "Chinese"}, {"de", "Deutsch"}}));
    // country_code is not read from the JSON, so a parse leaves it empty.
    EXPECT_TRUE(mgr().country_code.empty());
    EXPECT_TRUE(log_->has(timber::Verbose, "Enter Function"));
    EXPECT_TRUE(log_->has(timber::Verbose, "Exit Function"));
}

TEST_F(LauncherInitMgrTest, MissingMembersKeepTheirDefaults) {
    // Only channel_name is given; env and region fall back to "prod" and "cindrath", and an empty
    // language_list is accepted without any Error line.
    ASSERT_TRUE(mgr().parse(R"({"channel_name": "chan", "language_list": []})"));
    EXPECT_EQ(mgr().env, "prod");
    EXPECT_EQ(mgr().region, "cindrath");
    EXPECT_TRUE(mgr().app_name.empty());
    EXPECT_TRUE(mgr().language_list.empty());
    EXPECT_EQ(log_->count(timber::Error), 0u);
}

TEST_F(LauncherInitMgrTest, RejectsWhatIsNotJson) {
    // An empty text, a cut-off object, the literal null and plain words all return false; at least
    // one of them logs the "data is null" line.
    for (const char* text : {"", "{", "null", "not json"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(mgr().parse(text));
    }
    EXPECT_TRUE(log_->has(timber::Error, "init.dat data is null."));
}

TEST_F(LauncherInitMgrTest, WrongTypesAreLoggedAndIgnored) {
    // Each member of the wrong type is logged and left unchanged, and parse still returns true.
    // One non-string value inside language_list rejects the whole list, so it stays empty after
    // the reset.
    ASSERT_TRUE(mgr().parse(R"({"channel_name": 5, "env": null, "region": ["cn"],
                                "app_name": "Product", "language_list": [{"en": 1}]})"));
    EXPECT_TRUE(mgr().channel_name.empty());
    EXPECT_EQ(mgr().env, "prod");
    EXPECT_EQ(mgr().region, "cindrath");
    EXPECT_EQ(mgr().app_name, "Product");
    EXPECT_TRUE(mgr().language_list.empty());
    EXPECT_TRUE(log_->has(timber::Error, "init.dat channel_name is not a string."));
    EXPECT_TRUE(log_->has(timber::Error, "init.dat env is not a string."));
    EXPECT_TRUE(log_->has(timber::Error, "language_list is invalid."));
}

TEST_F(LauncherInitMgrTest, InvalidLanguageListLeavesTheList) {
    // A list that is an object, a missing list, a list of strings and a top-level array all return
    // true. They also keep the list that was set beforehand.
    for (const char* text : {R"({"language_list": {"en": "English"}})", R"({"env": "dev"})",
                             R"({"language_list": ["en"]})", "[1]"}) {
        SCOPED_TRACE(text);
        mgr().language_list = {{"fr", "Francais"}};
        EXPECT_TRUE(mgr().parse(text));
        EXPECT_EQ(mgr().language_list, (LanguageList{{"fr", "Francais"}}));
    }
    EXPECT_TRUE(log_->has(timber::Error, "language_list is invalid."));
}

// An address gains "?locale=" only for region "global" or "cindrath" with a country: ko for KR, ja
// for JP, en otherwise, or "&locale=" when it already has a query. Region "cn" or an empty country
// keeps it as configured, and cindrath with TW gives the fixed Taiwan addresses.
TEST_F(LauncherInitMgrTest, AgreementAddressesFollowRegionAndCountry) {
    struct Row {
        const char* region;
        const char* country;
        const char* configured;
        std::string expected;
    } rows[] = {
        {"cn", "KR", "https://a/tos", "https://a/tos"},
        {"global", "", "https://a/tos", "https://a/tos"},
        {"global", "KR", "https://a/tos", "https://a/tos?locale=ko"},
        {"global", "JP", "https://a/tos", "https://a/tos?locale=ja"},
        {"global", "US", "https://a/tos?x=%20", "https://a/tos?x=%20&locale=en"},
        {"global", "TW", "https://a/tos", "https://a/tos?locale=en"},
        {"cindrath", "TW", "https://a/tos", kTaiwanUserAgreementUrl},
        {"cindrath", "KR", "https://a/tos", "https://a/tos?locale=ko"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.region) + " " + row.country);
        mgr().region = row.region;
        mgr().country_code = row.country;
        mgr().user_agreement = row.configured;
        mgr().privacy_agreement = row.configured;
        EXPECT_EQ(mgr().getUserAgreementUrl(), row.expected);
        // The privacy address follows the same rule, except that the Taiwan case uses its own
        // fixed constant.
        const std::string privacy = row.expected == kTaiwanUserAgreementUrl
                                        ? std::string(kTaiwanPrivacyAgreementUrl)
                                        : row.expected;
        EXPECT_EQ(mgr().getPrivacyAgreementUrl(), privacy);
    }
}

// The build's init resource with another channel name: the JSON text is
// enciphered again at the length it had (blanks fill the rest), so that the
// collection keeps its layout. Empty when that cannot be done.
QByteArray InitResourceWithChannel(const std::string& channel) {
    QByteArray rcc = BuiltInitResource();
    // The enciphered file begins at this marker, and the four bytes before it hold its length, so
    // a match before index 4 (or none, -1) cannot be used.
    const int image = rcc.indexOf("OXWA");
    if (image < 4) {
        return QByteArray();
    }
    // The collection stores a file's length before its bytes.
    const uint32_t size =
        qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(rcc.constData() + image - 4));
    PULIB::CByteBuffer plain;
    if (!PULIB::IEncryptedFile::Decrypt(rcc.constData() + image, size, plain)) {
        return QByteArray();
    }
    const auto* bytes = reinterpret_cast<const char*>(plain.data());
    // The deciphered buffer may carry zero bytes after the text; strnlen stops at the first one so
    // that only the JSON is parsed.
    const std::string text(bytes, strnlen(bytes, plain.size()));
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    document["channel_name"] = channel;
    std::string changed = document.dump();
    PULIB::CByteBuffer enciphered;
    // A longer text cannot fit into the old space without moving everything after it in the
    // collection.
    if (changed.size() > text.size()) {
        return QByteArray();
    }
    // Trailing blanks keep the JSON valid while the length stays the same, e.g. 300 bytes in, 300
    // bytes out.
    changed.resize(text.size(), ' ');
    // The new ciphertext must be exactly as long as the stored one, so that the length word and
    // every later offset stay correct.
    if (!PULIB::IEncryptedFile::Encrypt(changed, enciphered) || enciphered.size() != size) {
        return QByteArray();
    }
    rcc.replace(
        image, static_cast<int>(size),
        QByteArray(reinterpret_cast<const char*>(enciphered.data()), static_cast<int>(size)));
    return rcc;
}

// The channel names the per-user folder "<home>/TQR/<channel>": the start-up
// takes only one plain folder name.
TEST_F(LauncherInitMgrTest, InitRefusesAChannelThatIsNoPlainFolderName) {
    struct Row {
        std::string channel;
        bool taken;
    };
    // Besides one plain name, the rows try parent and current folders, both separators, a drive
    // prefix, wildcard, trailing dot and blank, a reserved device name and a control character.
    const Row rows[] = {
        {"other_channel", true}, {"..", false},    {".", false},   {"a/b", false},
        {"a\\b", false},         {"../..", false}, {"C:", false},  {"a?", false},
        {"a.", false},           {"a ", false},    {"nul", false}, {"a\tb", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channel);
        mgr().resetForTesting();
        RegisteredResource resource(InitResourceWithChannel(row.channel));
        ASSERT_TRUE(resource.registered());
        // channel_name holds the name that was read even when init refuses it, and the refusal is
        // logged with that name.
        EXPECT_EQ(mgr().init(), row.taken);
        EXPECT_EQ(mgr().channel_name, row.channel);
        EXPECT_EQ(log_->has(timber::Error,
                            "init.dat channel_name is no plain folder name: " + row.channel),
                  !row.taken);
    }
}

TEST_F(LauncherInitMgrTest, InitReadsTheBuiltInitFile) {
    RegisteredResource resource(BuiltInitResource());
    ASSERT_TRUE(resource.registered());
    ASSERT_TRUE(mgr().init());
    EXPECT_EQ(mgr().channel_name, "cindrath_pc");
    EXPECT_EQ(mgr().env, "prod");
    EXPECT_EQ(mgr().region, "cindrath");
    EXPECT_EQ(mgr().local, "en");
    EXPECT_FALSE(mgr().app_name.empty());
    // The built file lists 20 languages; their order from zh_CN to tl is kept across the list's
    // objects.
    ASSERT_EQ(mgr().language_list.size(), 20u);
    EXPECT_EQ(mgr().language_list.front().first, "zh_CN");
    EXPECT_EQ(mgr().language_list.back().first, "tl");
}

TEST_F(LauncherInitMgrTest, InitFailsWithoutAGoodInitFile) {
    EXPECT_FALSE(mgr().init());  // nothing registered

    QByteArray rcc = BuiltInitResource();
    const int image = rcc.indexOf("OXWA");
    ASSERT_GE(image, 0);
    // Flipping the low bit of one byte inside the enciphered image makes init fail. It leaves
    // channel_name empty and region at its default.
    rcc[image + 40] = static_cast<char>(rcc[image + 40] ^ 0x01);
    RegisteredResource tampered(rcc);
    ASSERT_TRUE(tampered.registered());
    EXPECT_FALSE(mgr().init());
    EXPECT_TRUE(mgr().channel_name.empty());
    EXPECT_EQ(mgr().region, "cindrath");
}

}  // namespace
