// Fetch-and-parse of a promotion-sized feed from a loopback server: our HTTP
// client and JSON reader against libcurl's easy interface called in the
// same process for the same fetch and parse, measured in the same run and
// reported as a ratio.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "engine/director.h"
#include "engine/http.h"
#include "engine/json.h"
#include "loopback_server.h"

namespace {

std::string makeFeed(int apps) {
    std::string s = R"({"enable":1,"update_start":"2024-01-01","update_end":"2030-01-01",)"
                    R"("app_icon_domain":"https://cdn.example/icons/","app_icon_ext":".png","app_info":[)";
    for (int i = 0; i < apps; ++i) {
        if (i) s += ',';
        std::string n = std::to_string(i);
        s += R"({"icon_image":"icon_)" + n + R"(","app_store":"id10000)" + n + R"(","google_play":"com.example.app)" + n +
             R"(","app_title":"Example App )" + n + R"(","app_desc":"A small puzzle game, number )" + n +
             R"(","badge_title":"NEW","percent":)" + std::to_string(10 + i) + "}";
    }
    return s + "]}";
}

testnet::LoopbackServer& server() {
    static testnet::LoopbackServer s;
    static bool routed = false;
    if (!routed) {
        s.route("/site/tolvane/a2a_percent.json", testnet::Reply::json(makeFeed(24)));
        routed = true;
    }
    return s;
}

// What a feed reader does with the body: parse and walk every record.
int64_t readFeed(const std::string& body) {
    auto doc = engine::JsonDocument::parse(body);
    if (!doc) return -1;
    int64_t sum = 0;
    doc->root().child("app_info").forEach([&](const engine::JsonValue& app) {
        sum += app.getInt("percent") + static_cast<int64_t>(app.getString("icon_image").size());
    });
    return sum;
}

size_t appendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The least a program using libcurl does: one easy handle, reused (so its
// connection is too), a blocking perform, then the same parse.
void BM_CurlEasy(benchmark::State& state) {
    const std::string url = server().url("/site/tolvane/a2a_percent.json");
    CURL* curl = curl_easy_init();
    if (!curl) return state.SkipWithError("curl_easy_init failed");
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        body.clear();
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK ||
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200 ||
            readFeed(body) < 0) {
            state.SkipWithError("libcurl did not fetch the feed");
            break;
        }
        benchmark::DoNotOptimize(body);
    }
    curl_easy_cleanup(curl);
}

void BM_HttpClient(benchmark::State& state) {
    const std::string url = server().url("/site/tolvane/a2a_percent.json");
    auto client = engine::makeCurlHttpClient();
    auto& director = engine::Director::instance();
    director.startAnimation();
    for (auto _ : state) {
        std::optional<int64_t> got;
        client->send({url, {}, nullptr, [&](const engine::HttpResponse& r) {
                          got = r.succeeded ? readFeed(std::string(r.body.begin(), r.body.end())) : -1;
                      }});
        while (!got) director.step(0);
        if (*got < 0) {
            state.SkipWithError("the client did not fetch the feed");
            break;
        }
    }
    client->shutdown();
    while (client->pending() > 0) director.step(0);
}

BENCHMARK(BM_CurlEasy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpClient)->Unit(benchmark::kMicrosecond);

// Prints each benchmark's time as a multiple of libcurl's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the mean stands for the benchmark.
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type == Run::RT_Iteration || mean) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto base = times_.find("BM_CurlEasy");
        if (base == times_.end() || base->second <= 0) return;
        for (const auto& [name, t] : times_)
            std::printf("%-16s %.3f x libcurl's easy interface\n", name.c_str(), t / base->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
