#include "net/client.h"

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/text.h"

namespace vorlane::net {

std::string libcurlName = "libcurl.so.4";

namespace {

// The libcurl functions the client calls, looked up after dlopen.
struct CurlAPI {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLU* (*url)();
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
  CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int);
  void (*url_cleanup)(CURLU*);
  void (*free)(void*);
};

struct LoadedCurl {
  std::string name;
  CurlAPI api;
};

Result<const CurlAPI*> LoadCurl() {
  static LoadedCurl* loaded = nullptr;  // kept for the life of the process
  if (loaded != nullptr && loaded->name == libcurlName) return &loaded->api;
  void* handle = ::dlopen(libcurlName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return MakeError(std::string("libcurl is not available: ") +
                     (why != nullptr ? why : libcurlName + ": cannot be loaded"));
  }
  auto lib = std::make_unique<LoadedCurl>();
  lib->name = libcurlName;
  std::string missing;
  auto sym = [&](auto& fn, const char* name) {
    void* p = ::dlsym(handle, name);
    if (p == nullptr && missing.empty()) missing = name;
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
  };
  CurlAPI& a = lib->api;
  sym(a.global_init, "curl_global_init");
  sym(a.easy_init, "curl_easy_init");
  sym(a.easy_setopt, "curl_easy_setopt");
  sym(a.easy_perform, "curl_easy_perform");
  sym(a.easy_getinfo, "curl_easy_getinfo");
  sym(a.easy_cleanup, "curl_easy_cleanup");
  sym(a.easy_strerror, "curl_easy_strerror");
  sym(a.slist_append, "curl_slist_append");
  sym(a.slist_free_all, "curl_slist_free_all");
  sym(a.url, "curl_url");
  sym(a.url_set, "curl_url_set");
  sym(a.url_get, "curl_url_get");
  sym(a.url_cleanup, "curl_url_cleanup");
  sym(a.free, "curl_free");
  if (!missing.empty()) {
    ::dlclose(handle);
    return MakeError(fmt::format("libcurl is not available: {} lacks {}", libcurlName, missing));
  }
  if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    ::dlclose(handle);
    return MakeError("libcurl is not available: its initialisation failed");
  }
  loaded = lib.release();
  return &loaded->api;
}

std::string Getenv(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Proxies come from the environment as libcurl reads it; loopback
// addresses never go through one.
std::string NoProxyList() {
  std::string list = Getenv("NO_PROXY");
  if (list.empty()) list = Getenv("no_proxy");
  if (list == "*") return list;
  if (!list.empty()) list += ",";
  return list + "localhost,127.0.0.0/8,::1";
}

std::string MethodOp(const std::string& method) {
  std::string op = text::ToLower(method);
  if (!op.empty()) op[0] = static_cast<char>(op[0] - 'a' + 'A');
  return op;
}

std::string DurationText(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return fmt::format("{}s", d.count() / 1000);
  return fmt::format("{}ms", d.count());
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What one hop collects while libcurl runs.
struct HopState {
  Response response;
  const Options* opts = nullptr;
  bool decided = false;     // whether the body is wanted has been settled
  bool read_body = true;
  bool stopped = false;     // we ended the transfer on purpose
  bool headers_done = false;  // the final reply's header block has ended
};

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* st = static_cast<HopState*>(user);
  std::string_view line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) {
    st->headers_done = st->response.status >= 200;
    return size * n;
  }
  if (line.substr(0, 5) == "HTTP/") {
    st->headers_done = false;
    st->response.headers.clear();
    size_t sp = line.find(' ');
    st->response.status = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    return size * n;
  }
  size_t colon = line.find(':');
  if (colon != std::string_view::npos)
    st->response.headers.emplace_back(std::string(line.substr(0, colon)),
                                      text::TrimSpace(line.substr(colon + 1)));
  return size * n;
}

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* st = static_cast<HopState*>(user);
  const size_t len = size * n;
  if (!st->decided) {
    st->decided = true;
    const Response& r = st->response;
    if (IsRedirect(r.status) && st->opts->redirect && !HeaderValue(r.headers, "Location").empty())
      st->read_body = false;
    else if (st->opts->want_body && !st->opts->want_body(r))
      st->read_body = false;
  }
  if (!st->read_body) {
    st->stopped = true;
    return 0;
  }
  std::string& body = st->response.body;
  const size_t room = st->opts->max_body - body.size();
  if (len > room) {
    body.append(data, room);
    st->response.truncated = true;
    st->stopped = true;
    return 0;
  }
  body.append(data, len);
  return len;
}

// libcurl's reading of `u`'s scheme, host and port must agree with ours:
// a policy that checked one host must not let the request reach another.
Status SameReading(const CurlAPI& api, const std::string& raw, const URL& u) {
  CURLU* h = api.url();
  if (h == nullptr) return MakeError("out of memory");
  std::unique_ptr<CURLU, void (*)(CURLU*)> guard(h, api.url_cleanup);
  if (api.url_set(h, CURLUPART_URL, raw.c_str(), 0) != CURLUE_OK)
    return MakeError("libcurl cannot parse this URL");
  auto get = [&](CURLUPart part, unsigned flags) {
    char* p = nullptr;
    std::string out;
    if (api.url_get(h, part, &p, flags) == CURLUE_OK && p != nullptr) out = p;
    if (p != nullptr) api.free(p);
    return out;
  };
  std::string host = get(CURLUPART_HOST, 0);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  std::string port = get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  std::string ours_port = u.Port().empty() ? std::string("443") : u.Port();
  if (text::ToLower(get(CURLUPART_SCHEME, 0)) != u.Scheme ||
      text::ToLower(host) != text::ToLower(u.Hostname()) || port != ours_port)
    return MakeError(fmt::format("libcurl reads this URL with another host ({}, port {})",
                                 text::Quote(host), port));
  return Status::Ok();
}

// `location` read against `base`, as libcurl resolves a relative
// reference; "" when it cannot.
std::string Resolve(const CurlAPI& api, const std::string& base, const std::string& location) {
  CURLU* h = api.url();
  if (h == nullptr) return "";
  std::unique_ptr<CURLU, void (*)(CURLU*)> guard(h, api.url_cleanup);
  if (api.url_set(h, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      api.url_set(h, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return "";
  char* p = nullptr;
  std::string out;
  if (api.url_get(h, CURLUPART_URL, &p, 0) == CURLUE_OK && p != nullptr) out = p;
  if (p != nullptr) api.free(p);
  return out;
}

struct Easy {
  const CurlAPI& api;
  CURL* h;
  curl_slist* headers = nullptr;
  ~Easy() {
    if (headers != nullptr) api.slist_free_all(headers);
    if (h != nullptr) api.easy_cleanup(h);
  }
};

// One request and its reply, no redirect followed.
Result<Response> Hop(const CurlAPI& api, const Request& req, const Options& opts,
                     std::chrono::milliseconds remaining) {
  Easy e{api, api.easy_init()};
  if (e.h == nullptr) return MakeError("cannot start a libcurl transfer");
  HopState st;
  st.opts = &opts;
  char errbuf[CURL_ERROR_SIZE] = {0};
  CURL* h = e.h;
  const std::string noproxy = NoProxyList();
  const std::string cafile = Getenv("SSL_CERT_FILE");
  const std::string capath = Getenv("SSL_CERT_DIR");
  api.easy_setopt(h, CURLOPT_URL, req.url.c_str());
  if (api.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK) {
    // A libcurl older than 7.85 knows only the bit mask.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    api.easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#pragma GCC diagnostic pop
  }
  api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  api.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, remaining.count())));
  api.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!cafile.empty()) api.easy_setopt(h, CURLOPT_CAINFO, cafile.c_str());
  if (!capath.empty()) api.easy_setopt(h, CURLOPT_CAPATH, capath.c_str());
  api.easy_setopt(h, CURLOPT_NOPROXY, noproxy.c_str());
  api.easy_setopt(h, CURLOPT_USERAGENT, "vorlane/" VORLANE_VERSION);
  api.easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  api.easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  api.easy_setopt(h, CURLOPT_HEADERDATA, &st);
  api.easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  api.easy_setopt(h, CURLOPT_WRITEDATA, &st);
  for (const auto& [name, value] : req.headers)
    e.headers = api.slist_append(e.headers, (name + ": " + value).c_str());
  e.headers = api.slist_append(e.headers, "Expect:");
  api.easy_setopt(h, CURLOPT_HTTPHEADER, e.headers);
  if (req.method == "GET") {
    api.easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    if (req.method == "POST")
      api.easy_setopt(h, CURLOPT_POST, 1L);
    else
      api.easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    api.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    api.easy_setopt(h, CURLOPT_POSTFIELDS, req.body.data());
  }

  CURLcode rc = api.easy_perform(h);
  st.response.url = req.url;
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && st.stopped)) {
    Error e = rc == CURLE_OPERATION_TIMEDOUT
                  ? MakeError("timed out", ErrorKind::kTimeout)
                  : MakeError(text::TrimSpace(errbuf[0] != '\0' ? errbuf : api.easy_strerror(rc)));
    if (!st.headers_done) return e;
    st.response.body_error = std::move(e);
    return std::move(st.response);
  }
  long code = 0;
  api.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  st.response.status = static_cast<int>(code);
  return std::move(st.response);
}

}  // namespace

std::string HeaderValue(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (text::EqualFold(k, name)) return v;
  return "";
}

Result<Response> Do(const Request& original, const Options& opts) {
  const auto deadline = std::chrono::steady_clock::now() + opts.timeout;
  const std::string op = MethodOp(original.method);
  Request req = original;
  auto shown = [&](const std::string& url) {
    if (opts.redact) return opts.redact(url);
    Result<URL> u = ParseURL(url);
    return u.ok() ? StripPassword(*u) : url;
  };
  auto fail = [&](const std::string& url, Error cause) {
    std::string msg = fmt::format("{} {}: {}", op, text::Quote(shown(url)), cause.message);
    return WrapError(std::move(msg), std::move(cause));
  };
  // A time-out anywhere in the exchange is told against the whole budget.
  auto timedOut = [&] {
    return MakeError("timed out after " + DurationText(opts.timeout), ErrorKind::kTimeout);
  };

  Result<URL> first = ParseURL(req.url);
  if (!first.ok()) return fail(req.url, std::move(first).take_error());
  URL current = *first;
  std::vector<URL> via;
  VORLANE_TRY(api, LoadCurl());
  while (true) {
    if (current.Scheme != "https")
      return fail(req.url, MakeError(fmt::format("unsupported protocol scheme {}",
                                                 text::Quote(current.Scheme))));
    if (Status s = SameReading(*api, req.url, current); !s.ok())
      return fail(req.url, std::move(s).take_error());
    via.push_back(current);
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (remaining.count() <= 0)
      return fail(req.url, timedOut());
    Result<Response> r = Hop(*api, req, opts, remaining);
    if (!r.ok()) {
      Error e = std::move(r).take_error();
      if (e.kind == ErrorKind::kTimeout) e = timedOut();
      return fail(req.url, std::move(e));
    }
    Response& resp = *r;
    if (resp.body_error) {
      Error& e = *resp.body_error;
      if (e.kind == ErrorKind::kTimeout) e = timedOut();
      return std::move(resp);
    }
    if (!IsRedirect(resp.status) || !opts.redirect ||
        HeaderValue(resp.headers, "Location").empty())
      return std::move(resp);

    const std::string location = Resolve(*api, req.url, HeaderValue(resp.headers, "Location"));
    Result<URL> next = location.empty() ? Result<URL>(MakeError("")) : ParseURL(location);
    if (!next.ok())
      return fail(req.url, MakeError(fmt::format("failed to parse Location header {}",
                                                 text::Quote(HeaderValue(resp.headers, "Location")))));
    if (Status s = opts.redirect(*next, via); !s.ok()) return fail(req.url, std::move(s).take_error());
    if (resp.status != 307 && resp.status != 308 && req.method != "GET" && req.method != "HEAD") {
      req.method = "GET";
      req.body.clear();
    }
    if (!text::EqualFold(next->Hostname(), first->Hostname())) {
      std::erase_if(req.headers, [](const auto& kv) {
        return text::EqualFold(kv.first, "Authorization") || text::EqualFold(kv.first, "Cookie");
      });
    }
    req.url = location;
    current = std::move(next).value();
  }
}

}  // namespace vorlane::net
