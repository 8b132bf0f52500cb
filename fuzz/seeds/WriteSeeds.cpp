// Writes the seed corpus of every fuzz target: valid inputs, taken from what the tests
// check against hand-written vectors (the simulated recorder's profiles, its replies and
// its record encoders) and from the sample firmware images. Every seed is run through
// its target's entry before it is written, and one the entry does not accept is left
// out and reported, so the corpus only holds inputs that go the whole way.
//
//   kestrel_fuzz_seeds <fuzz/corpus folder>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "FuzzCases.h"
#include "FuzzTargets.h"
#include "ScriptedTransport.h"
#include "modbus/ModbusChecksum.h"
#include "platform/ProgramResources.h"
#include "platform/Registry.h"
#include "recorder/access/RegCommands.h"
#include "recorder/info/VersionWord.h"
#include "recsim/Device.h"
#include "recsim/Discovery.h"
#include "recsim/LoginHandlers.h"
#include "recsim/Profile.h"
#include "recsim/RecorderHandlers.h"
#include "recsim/Wire.h"
#include "recorder/info/VersionWord.h"

namespace {

using namespace fuzzing;
namespace fs = std::filesystem;

int written = 0, dropped = 0;
std::map<std::string, std::vector<std::vector<std::uint8_t>>> seen;  // by target

void Write(const fs::path& corpus, std::string_view target, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
  const Target* t = FindTarget(target);
  if (!t || !t->entry(bytes)) {
    std::fprintf(stderr, "dropped %.*s/%s: not accepted\n", static_cast<int>(target.size()), target.data(), name.c_str());
    ++dropped;
    return;
  }
  auto& same = seen[std::string(target)];
  if (std::find(same.begin(), same.end(), bytes) != same.end()) return;  // profiles that differ elsewhere
  same.push_back(bytes);
  fs::path folder = corpus / std::string(target);
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ++written;
}

std::vector<std::uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

// The simulated recorder's answer to a request: the reply PDU (function and data).
class Simulator {
public:
  // Without `extras`, the device is the profile alone; with them it holds a record file
  // and the two blobs for the transfer seeds besides.
  explicit Simulator(std::string_view profile, bool extras = true) : handlers_(recsim::DefaultHandlers())
  {
    recsim::LoadProfile(device_, profile);
    if (!extras) return;
    device_.recordFiles[1] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    std::vector<std::uint8_t> payload(40);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    auto& recorder = recsim::Recorder(device_);
    recorder.blobs[Registrator::kFunctionReadMSConfig] = recsim::MakeBlob(1, payload);
    recorder.blobs[Registrator::kFunctionReadAMXConfig] = recsim::MakeBlob(1, payload);
  }

  recsim::Device& Device() { return device_; }

  // Empty when the simulator stays silent.
  std::vector<std::uint8_t> Answer(std::uint8_t unit, const ModbusMaster::TBaseModbusMessage& message)
  {
    const auto& request = message.Request;
    recsim::Request r;
    r.link = recsim::Link::Rtu;
    r.unit = unit;
    r.function = request.Function();
    r.data.assign(request.Data(), request.Data() + request.DataLength());
    const recsim::Handler* handler = handlers_.Find(r.function);
    if (!handler) return {};
    recsim::Response response = (*handler)(device_, r);
    switch (response.kind) {
    case recsim::Response::Kind::Reply: {
      std::vector<std::uint8_t> pdu{r.function};
      pdu.insert(pdu.end(), response.data.begin(), response.data.end());
      return pdu;
    }
    case recsim::Response::Kind::Exception: return {static_cast<std::uint8_t>(r.function | 0x80), response.exceptionCode};
    case recsim::Response::Kind::Silence: break;
    }
    return {};
  }

private:
  recsim::HandlerTable handlers_;
  recsim::Device device_;
};

// The simulator answers, and every answer is kept so that a case can replay them.
ScriptedTransport::ReplySource Recorded(Simulator& simulator, std::vector<std::vector<std::uint8_t>>& replies)
{
  return [&simulator, &replies](const ModbusMaster::TBaseModbusMessage& message) -> std::optional<std::vector<std::uint8_t>> {
    std::vector<std::uint8_t> pdu = simulator.Answer(1, message);
    if (pdu.empty()) return std::nullopt;
    replies.push_back(pdu);
    return pdu;
  };
}

struct CommandSeed {
  const char* name;
  CommandClass command;
  CommandParams params;
};

// Requests the simulated recorder answers with a normal reply.
constexpr CommandSeed kCommandSeeds[] = {
    {"read-records", CommandClass::ReadRecords, {0, 0, 0, 1}},       // information records 0 and 1
    {"record-file", CommandClass::RecordFile, {1, 0, 0, 8}},         // file 1, block 0, 8 bytes
    {"upgrade-chunk", CommandClass::UpgradeChunk, {0, 0, 0, 16}},    // 16 bytes at offset 0
    {"upgrade-start", CommandClass::UpgradeStart, {16, 0, 0, 0}},
    {"input-registers", CommandClass::InputRegisters, {75, 0, 2, 0}},
    {"device-id", CommandClass::DeviceId, {0, 0, 0, 0}},
    {"config-record", CommandClass::ConfigRecord, {0, 0, 0, 0}},
    {"info-record", CommandClass::InfoRecord, {1, 0, 0, 0}},
    {"general-info", CommandClass::InfoRecord, {0, 1, 0, 0}},
    {"ms-blob", CommandClass::MSBlobChunk, {0, 0, 0, 0}},
    {"amx-blob", CommandClass::AMXBlobChunk, {1, 0, 0, 0}},
    {"login-step-0", CommandClass::Login, {0, 1, 0, 0}},
};

void WriteReplySeeds(const fs::path& corpus)
{
  constexpr std::uint8_t kUnit = 1;
  Simulator simulator("pelkar-2.1.150");
  // The configuration record 0 read needs a record to answer.
  simulator.Device().records.Set(Registrator::kFunctionReadConfig, 0, {1, 2, 3, 4});
  for (const CommandSeed& seed : kCommandSeeds) {
    auto command = MakeFuzzCommand(static_cast<std::uint8_t>(seed.command), seed.params);
    // Function 0x69 reads record files only while the device holds no scheme blob.
    auto& blobs = recsim::Recorder(simulator.Device()).blobs;
    auto scheme = blobs.extract(Registrator::kFunctionReadMSConfig);
    if (seed.command != CommandClass::RecordFile && scheme) blobs.insert(std::move(scheme));
    std::vector<std::uint8_t> pdu = simulator.Answer(kUnit, command->Message());
    if (seed.command == CommandClass::RecordFile && scheme) blobs.insert(std::move(scheme));
    if (pdu.empty()) {
      std::fprintf(stderr, "dropped %s: the simulator has no answer\n", seed.name);
      ++dropped;
      continue;
    }
    RtuReplyCase rtu;
    rtu.flags = static_cast<std::uint8_t>((kUnit - 1) << 2);
    rtu.command = static_cast<std::uint8_t>(seed.command);
    rtu.params = seed.params;
    std::vector<std::uint8_t> frame{kUnit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    std::uint16_t crc = ModbusMaster::ModbusCRC16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    rtu.frames.push_back({0, frame});
    Write(corpus, "reply_rtu", seed.name, rtu.Encode());

    for (bool udp : {false, true}) {
      MbapReplyCase mbap;
      mbap.flags = static_cast<std::uint8_t>(kUnit << 4 | (udp ? MbapReplyCase::kUdp : 0));
      mbap.command = rtu.command;
      mbap.params = seed.params;
      // A new transport's first transaction is number 0.
      std::size_t length = pdu.size() + 1;
      mbap.reply = {0, 0, 0, 0, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), kUnit};
      mbap.reply.insert(mbap.reply.end(), pdu.begin(), pdu.end());
      Write(corpus, "reply_mbap", std::string(seed.name) + (udp ? "-udp" : "-tcp"), mbap.Encode());
    }
  }
}

void WriteDeviceSeeds(const fs::path& corpus)
{
  for (const auto& description : recsim::StandardProfiles()) {
    std::string name(description.Name);
    Simulator simulator(name);
    DeviceReadsCase c;
    c.replies.push_back(simulator.Answer(1, ModbusMaster::TModbusCommand43ReadDeviceID()));
    c.replies.push_back(simulator.Answer(1, Registrator::TModbusReadDeviceInfo()));
    c.replies.push_back(simulator.Answer(1, Registrator::TModbusReadGeneralInfo()));
    Write(corpus, "device_reads", name, c.Encode());

    recsim::DeviceProfile profile = recsim::StandardProfile(name);
    InfoRecordsCase info;
    info.band = 0xFF;
    info.version = profile.SwVersion;
    info.device = recsim::EncodeDeviceInfoRecord(profile);
    info.general = recsim::EncodeGeneralInfoRecord(profile);
    if (!FuzzInfoRecords(info.Encode())) {
      Write(corpus, "info_records", name, info.Encode());  // reports the drop
      continue;
    }
    // Two channel records of each kind, each kept when the records still go through.
    using Encoder = std::vector<std::uint8_t> (*)(const recsim::DeviceProfile&, std::size_t);
    const std::pair<InfoRecordsCase::Kind, Encoder> kinds[] = {
        {InfoRecordsCase::SignalSupport, recsim::EncodeSignalSupportRecord},
        {InfoRecordsCase::AIChannel, recsim::EncodeAIChannelRecord},
        {InfoRecordsCase::DIChannel, recsim::EncodeDIChannelRecord},
        {InfoRecordsCase::DOChannel, recsim::EncodeRelayRecord}};
    for (const auto& [kind, encode] : kinds) {
      for (std::uint8_t index = 0; index < 2; ++index) {
        InfoRecordsCase more = info;
        try {
          more.channels.push_back({kind, index, encode(profile, index)});
        } catch (const std::exception&) {
          continue;  // the profile has no such channel
        }
        if (FuzzInfoRecords(more.Encode())) info = more;
      }
    }
    Write(corpus, "info_records", name, info.Encode());
  }
}

// Each long read once against the simulated recorder: its replies, as they came, are
// the seed.
void WriteTransferSeeds(const fs::path& corpus)
{
  struct TransferSeed {
    const char* name;
    RecordTransfersCase::Operation operation;
    CommandParams params;
  };
  static constexpr TransferSeed kSeeds[] = {
      {"ai-records", RecordTransfersCase::Records, {0, 0x10, 6, 7}},  // eight 6-byte AI records from 0x10
      {"record-file", RecordTransfersCase::RecordFile, {0, 0, 0, 0}},
      {"amx-blob", RecordTransfersCase::AMXBlob, {1, 0, 0, 0}},
      {"ms-blob", RecordTransfersCase::MSBlob, {0, 0, 0, 0}},
  };
  for (const TransferSeed& seed : kSeeds) {
    Simulator simulator("pelkar-2.1.150");
    std::vector<std::uint8_t> bytes(600);  // three blocks or chunks
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
    simulator.Device().recordFiles[1] = bytes;
    auto& blobs = recsim::Recorder(simulator.Device()).blobs;
    blobs[Registrator::kFunctionReadAMXConfig] = recsim::MakeBlob(1, bytes);
    blobs[Registrator::kFunctionReadMSConfig] = recsim::MakeBlob(1, bytes);
    if (seed.operation == RecordTransfersCase::RecordFile) blobs.erase(Registrator::kFunctionReadMSConfig);

    RecordTransfersCase c;
    c.operation = seed.operation;
    c.params = seed.params;
    std::vector<std::vector<std::uint8_t>> replies;
    ScriptedTransport recorder(Recorded(simulator, replies));
    RunRecordTransfer(recorder, c);
    c.replies = replies;
    Write(corpus, "record_transfers", seed.name, c.Encode());
  }
}

// A long read of a profile with its replies recorded as for the long reads: the case
// `run` makes on the simulator's answers, then kept with them.
template <typename Run>
void WriteLongReadSeed(const fs::path& corpus, std::string_view target, const char* profile, std::uint8_t cancelAt,
                       bool extras, Run run)
{
  Simulator simulator(profile, extras);
  InfoReadCase c;
  c.cancelAt = cancelAt;
  std::vector<std::vector<std::uint8_t>> replies;
  ScriptedTransport recorder(Recorded(simulator, replies));
  run(recorder, c);
  c.replies = replies;
  Write(corpus, target, std::string(profile) + (cancelAt ? "-cancelled" : ""), c.Encode());
}

struct LongReadSeed {
  const char* profile;
  std::uint8_t cancelAt;
};

// Full information reads of profiles of every record layout, and one cancelled inside
// the AI block.
void WriteInfoReadSeeds(const fs::path& corpus)
{
  static constexpr LongReadSeed kSeeds[] = {
      {"corvane-1.4.2", 0},  {"corvane-1.9.0", 0},  {"corvane-1.10.6", 0}, {"pelkar-2.0.20", 0},
      {"pelkar-2.1.20", 0},  {"pelkar-2.1.100", 0}, {"pelkar-2.1.150", 0}, {"pelkar-2.1.160", 0},
      {"pelkar-2.2.1", 0},   {"pelkar-2.1.100", 5},
  };
  for (const LongReadSeed& seed : kSeeds)
    WriteLongReadSeed(corpus, "info_read", seed.profile, seed.cancelAt, true, RunInfoRead);
}

// Configuration reads of the simulator's configuration profiles (each after its
// information read, as a backup runs them), and one cancelled inside the AO block. The
// 64 analog inputs, outputs, relays and discrete inputs of the last profile end each
// block at the next one's first record: one count byte more runs into it.
void WriteConfigReadSeeds(const fs::path& corpus)
{
  static constexpr LongReadSeed kSeeds[] = {
      {"corvane-21-2.0.20-h2.5", 0},  {"corvane-21-2.1.54-h2.5", 0},  {"corvane-21-2.1.90-h2.5", 0},
      {"corvane-51-2.1.110-h2.5", 0}, {"corvane-21-2.1.127-h2.5", 0}, {"corvane-51-2.1.157-h2.5", 0},
      {"corvane-21-2.1.160-h2.5", 0}, {"pelkar-51-2.2.1", 0},         {"corvane-21-2.1.54-h2.5", 40},
      {"edge-2.1.100-long64", 0},
  };
  for (const LongReadSeed& seed : kSeeds)
    WriteLongReadSeed(corpus, "config_read", seed.profile, seed.cancelAt, false, RunConfigRead);
}

// Logins against the simulated recorder, its replies recorded as for the long reads.
// A vector file of tests/recorder/config/vectors: "<name> <hex bytes>" a line.
std::map<std::string, std::vector<std::uint8_t>> ReadVectorFile(const fs::path& file)
{
  std::map<std::string, std::vector<std::uint8_t>> records;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find(' ');
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = space + 1; i + 1 < line.size(); i += 2)
      bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
    records[line.substr(0, space)] = bytes;
  }
  return records;
}

// The configuration records of the tests' vectors (written from the record layouts,
// tests/recorder/config/vectors), each at the firmware its name gives ("..._v2_1_131_...").
void WriteConfigSeeds(const fs::path& corpus)
{
  const std::regex versionInName("v([0-9]+)_([0-9]+)_([0-9]+)");
  auto each = [&](const char* family, auto&& write) {
    for (const auto& [name, bytes] : ReadVectorFile(fs::path(KESTREL_CONFIG_VECTORS) / (std::string(family) + ".txt"))) {
      std::smatch m;
      if (!std::regex_search(name, m, versionInName)) continue;
      ConfigRecordCase c;
      c.version = MakeVersion(std::stoul(m[1]), std::stoul(m[2]), std::stoul(m[3]));
      c.record = bytes;
      write(name, c);
    }
  };
  each("general", [&](const std::string& name, ConfigRecordCase c) {
    c.flags = ConfigRecordCase::kFeatureSelector3;
    Write(corpus, "config_general", name, c.Encode());
  });
  each("ai_ao", [&](const std::string& name, ConfigRecordCase c) {
    if (name.starts_with("ai")) {
      Write(corpus, "config_ai_ao", name, c.Encode());
      return;
    }
    // An output record reads into a base output and into an extension output alike.
    c.block = ConfigRecordCase::AnalogOutput;
    Write(corpus, "config_ai_ao", name + "-base", c.Encode());
    c.channel = 2;
    Write(corpus, "config_ai_ao", name + "-extension", c.Encode());
  });
}

void WriteLoginSeeds(const fs::path& corpus)
{
  struct LoginSeed {
    const char* name;
    std::uint8_t flags;
  };
  static constexpr LoginSeed kSeeds[] = {
      {"level-1-remembered-after", LoginCase::kRemember},
      {"level-2", LoginCase::kLevelTwo},
      {"user-picks-level-2", LoginCase::kOtherLevel},
      {"remembered-before", LoginCase::kRemembered},
  };
  for (const LoginSeed& seed : kSeeds) {
    Simulator simulator("pelkar-2.1.160");
    recsim::Login(simulator.Device()).srp.SetPassword(1, kFuzzPassword);
    recsim::Login(simulator.Device()).srp.SetPassword(2, kFuzzPassword);
    LoginCase c;
    c.flags = seed.flags;
    c.line = 1;
    c.model = 51;
    c.serial = 21160;
    std::vector<std::vector<std::uint8_t>> replies;
    ScriptedTransport recorder(Recorded(simulator, replies));
    RunLogin(recorder, c);
    c.replies = replies;
    Write(corpus, "login", seed.name, c.Encode());
  }
}

void WriteImageSeeds(const fs::path& corpus)
{
  const ResourceTable& resources = ProgramResources();
  std::vector<std::string> names = resources.Names("FW");
  ImageStoreCase all;
  for (std::size_t i = 0; i < names.size() && i < 3; ++i) {
    auto bytes = resources.Get("FW", names[i]).bytes;
    ImageStoreCase one;
    one.images.push_back({0, {bytes.begin(), bytes.end()}});
    Write(corpus, "image_store", "image-" + std::to_string(i), one.Encode());
    all.images.push_back(one.images.front());
  }
  Write(corpus, "image_store", "three-images", all.Encode());
}

void WriteSettingsSeeds(const fs::path& corpus)
{
  fs::path folder = fs::temp_directory_path() / ("kestrel-fuzz-seeds-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  Registry registry(folder.string());
  const std::string key = "\\SOFTWARE\\Nordwick\\Mirel\\1.0";
  TRegIniFile connection(key, RegistryAccess::Write, registry);
  connection.WriteString("Connection", "Url", "mbtcp://10.0.0.5:502");
  connection.WriteString("Connection", "Port", "/dev/ttyUSB0");
  connection.WriteInteger("Connection", "BaudRate", 115200);
  connection.WriteInteger("Connection", "Timeout", 3);
  TRegistryIniFile dialogs(key, RegistryAccess::Write, registry);
  dialogs.WriteInteger("ScanEthDialog\\Screen1920x1080", "Left", 120);
  dialogs.WriteInteger("ScanEthDialog\\Screen1920x1080", "Top", -8);
  dialogs.WriteBool("ScanComDialog", "AllBauds", true);
  dialogs.WriteString("ScanComDialog", "Порт", "Настройка \"ttyS0\"\n\t\x01");
  std::ifstream file(registry.StorePath(), std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Write(corpus, "settings_store", "dialogs", bytes);
  Write(corpus, "settings_store", "hand-written",
        Text("; comment\r\n[SOFTWARE\\Nordwick]\r\n\"A\"=dword:0000002a\r\n[SOFTWARE\\Nordwick\\Mirel\\1.0\\Пусто]\n"));
  fs::remove_all(folder);
}

void WriteTextSeeds(const fs::path& corpus)
{
  const char* urls[] = {"10.0.0.5", "mbtcp://host:502", "mbudp://127.0.0.1:1502",
                        "mbtcp://user:pass@192.168.0.10:502/a?b", "mbtcp://[fe80::1]:502/"};
  for (std::size_t i = 0; i < std::size(urls); ++i) Write(corpus, "url", "url-" + std::to_string(i), Text(urls[i]));
  const char* versions[] = {"v2.1.160", "v1.10.20", "v2.2.3", "v 2.0.16 build 7"};
  for (std::size_t i = 0; i < std::size(versions); ++i)
    Write(corpus, "version_text", "version-" + std::to_string(i), Text(versions[i]));
}

// The simulated recorder's discovery answers: without strings, with both, with a name in
// code page 1251.
void WriteDiscoverySeeds(const fs::path& corpus)
{
  recsim::DiscoveryState state;
  state.modelCode = 51;
  state.firmwareVersion = 0x0201A073;
  state.hardwareVersion = 0x02050000;
  state.sendA = state.sendB = false;
  Write(corpus, "discovery_reply", "no-strings", recsim::EncodeDiscoveryReply(state, 0x12345678));
  state.sendA = state.sendB = true;
  state.stringA = "12345";
  state.stringB = "Pelkar-740-L7";
  Write(corpus, "discovery_reply", "both-strings", recsim::EncodeDiscoveryReply(state, 0x00000001));
  state.modelCode = 8;
  state.stringB = "\xCA\xEE\xF2\xE5\xEB\xFC\xED\xE0\xFF";
  Write(corpus, "discovery_reply", "cp1251-name", recsim::EncodeDiscoveryReply(state, 0xFFFFFFFF));
}

// The configuration blocks' record vectors (tests/recorder/config/vectors, written from
// the record layouts by a script of their own): each case's record on its device.
void WriteConfigBlockSeeds(const fs::path& corpus)
{
  const fs::path folder = KESTREL_CONFIG_VECTORS;
  const auto records = ReadVectorFile(folder / "blocks.txt");
  std::string line;
  static const std::map<std::string, ConfigBlocksCase::Block> kBlocks = {
      {"DI", ConfigBlocksCase::DI},   {"DO", ConfigBlocksCase::DO},       {"IP", ConfigBlocksCase::IP},
      {"Page", ConfigBlocksCase::Page}, {"Board", ConfigBlocksCase::Board}, {"SM", ConfigBlocksCase::SM},
      {"CT", ConfigBlocksCase::CT},   {"TTL", ConfigBlocksCase::TTL},     {"TMR", ConfigBlocksCase::TMR},
      {"Ctl", ConfigBlocksCase::Ctl}, {"Tag", ConfigBlocksCase::Tag},     {"Schedule", ConfigBlocksCase::Schedule}};
  auto codes = [](const std::string& list) {
    std::vector<std::uint8_t> out;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(static_cast<std::uint8_t>(std::stoul(item)));
    return out;
  };
  std::ifstream cases(folder / "blocks_fields.txt");
  std::string name;
  ConfigBlocksCase c;
  while (std::getline(cases, line)) {
    const auto space = line.find(' ');
    const std::string key = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "case") {
      name = rest;
      c = {};
      c.band = 0xFF;
      c.diModes = {0, 1, 2, 3, 4, 5, 6, 7};
      c.doControlTypes = {0, 1, 2, 3, 4};
    } else if (key == "block") {
      c.block = kBlocks.at(rest);
    } else if (key == "version") {
      c.version = static_cast<std::uint32_t>(std::stoul(rest, nullptr, 16));
    } else if (key == "context") {
      std::istringstream pairs(rest);
      std::string pair;
      while (pairs >> pair) {
        const auto eq = pair.find('=');
        const std::string k = pair.substr(0, eq), v = pair.substr(eq + 1);
        if (k == "page_channels" && v == "20") c.flags |= ConfigBlocksCase::kTwentyChannelsPerPage;
        if (k == "do_info_type" && v == "2") c.flags |= ConfigBlocksCase::kRelayExtension;
        if (k == "di_modes") c.diModes = codes(v);
        if (k == "do_control_types") c.doControlTypes = codes(v);
      }
    } else if (key == "end") {
      c.record = records.at(name);
      std::string file = name;
      for (char& ch : file)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-') ch = '_';
      Write(corpus, "config_blocks", file, c.Encode());
    }
  }
}

}  // namespace

// The independent vectors of the configuration's stream blocks (the C++ tests read the
// same file), each at a firmware version of the road and at the newest.
void WriteConfigStreamSeeds(const fs::path& corpus)
{
  const std::pair<std::string_view, ConfigStreamsCase::Block> prefixes[] = {
      {"cp_", ConfigStreamsCase::CP},        {"tim1_", ConfigStreamsCase::BoardsV1},
      {"tim2_", ConfigStreamsCase::BoardsV2}, {"ms_", ConfigStreamsCase::Scheme},
      {"amx_", ConfigStreamsCase::Program},  {"ut_", ConfigStreamsCase::UserTables}};
  const auto bands = ConfigStreamsCase::BandVersions();
  for (const auto& [name, bytes] : ReadVectorFile(fs::path(KESTREL_CONFIG_VECTORS) / "streams.txt")) {
    ConfigStreamsCase c;
    for (const auto& [prefix, block] : prefixes)
      if (name.starts_with(prefix)) c.block = block;
    c.bytes = bytes;
    c.pages = 3;
    c.limit = 200;
    c.tables = 8;
    c.limit1 = 8000;
    c.limit2 = 2000;
    for (std::uint32_t version : {MakeVersion(2, 1, 127), kSecondLineUpTo}) {
      c.band = static_cast<std::uint8_t>(std::find(bands.begin(), bands.end(), version) - bands.begin());
      Write(corpus, "config_streams", name + "-" + VersionToText(version), c.Encode());
    }
  }
}

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrel_fuzz_seeds <fuzz/corpus folder>\n");
    return 2;
  }
  fs::path corpus = argv[1];
  WriteReplySeeds(corpus);
  WriteDeviceSeeds(corpus);
  WriteTransferSeeds(corpus);
  WriteInfoReadSeeds(corpus);
  WriteConfigReadSeeds(corpus);
  WriteConfigSeeds(corpus);
  WriteConfigBlockSeeds(corpus);
  WriteLoginSeeds(corpus);
  WriteImageSeeds(corpus);
  WriteSettingsSeeds(corpus);
  WriteTextSeeds(corpus);
  WriteConfigStreamSeeds(corpus);
  WriteDiscoverySeeds(corpus);
  std::printf("%d seeds written, %d dropped\n", written, dropped);
  return 0;
}
