// The library `sha256`: SHA-256 digests of Lua strings.
#include "scriptlibraries_p.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <mutex>

namespace silk::script {

namespace {

int Encode(lua_State *L)
{
    std::size_t length = 0;
    // Numbers become their string form first, as luaL_checklstring does.
    const char *bytes = luaL_checklstring(L, 1, &length);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_sha256(), nullptr) != 1)
        return luaL_error(L, "sha256: the digest failed");
    static const char kHex[] = "0123456789abcdef";
    char hex[2 * EVP_MAX_MD_SIZE];
    for (unsigned int i = 0; i < digestLength; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0xf];
    }
    lua_pushlstring(L, hex, 2 * digestLength);
    return 1;
}

// Sets up the crypto library and, once per process, libcurl's globals
// (curl_global_init is not safe to run twice at once).
int TestShaMd5(lua_State *)
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    static std::once_flag curlOnce;
    std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_NOTHING); });
    return 0;
}

} // namespace

int OpenSha256Library(lua_State *L)
{
    static const luaL_Reg functions[] = {
        { "encode", Encode },
        { "test_shamd5", TestShaMd5 },
        { nullptr, nullptr },
    };
    luaL_newlib(L, functions);
    return 1;
}

} // namespace silk::script
