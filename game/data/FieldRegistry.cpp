// The console's named fields, and the game-wide record's fields under their own names.
#include "game/data/FieldRegistry.h"

#include <cctype>
#include <map>

#include "game/data/FuelSource.h"
#include "game/data/GameTempDate.h"

using nlohmann::json;

namespace fieldjson {

// Walks both values in step and compares only nesting and lengths. A number, a text, null or an
// object all count as "not a list", so a wrong element type passes here and is left for fromJson
// to refuse. For example [[1,2],[3]] matches [["x",5],[7]], but not [[1,2]], where the outer sizes
// are 2 and 1.
bool sameShape(const json& a, const json& b) {
    if (!a.is_array()) return !b.is_array();
    if (!b.is_array() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameShape(a[i], b[i])) return false;
    return true;
}

}  // namespace fieldjson

namespace {

// Either function may be empty: a field without `get` reads as null and is left out of the dump,
// and one without `set` is refused by Set.
struct Entry {
    FieldRegistry::Getter get;
    FieldRegistry::Setter set;
};

// The map is built on the first call, so an Add made while other globals are still being
// initialised finds it ready. std::less<> lets findEntry look up a string_view without making a
// string first.
std::map<std::string, Entry, std::less<>>& entries() {
    static std::map<std::string, Entry, std::less<>> map;
    return map;
}

// Leaves `check` empty, so the element values are limited only by what fromJson can decode.
template <class T>
FieldRegistry::Rules<T> fixed() {
    FieldRegistry::Rules<T> r;
    r.fixedShape = true;
    return r;
}

// Both ends are allowed: within(0, 3) takes 0 and 3 and refuses 4 with "expected 0 to 3". The
// bounds are captured by value because the rule lives on in the registered setter.
FieldRegistry::Rules<int> within(int lo, int hi) {
    FieldRegistry::Rules<int> r;
    r.check = [lo, hi](const int& v, std::string& error) {
        if (v >= lo && v <= hi) return true;
        error = "expected " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    };
    return r;
}

// The three city tables by name, for pointing curUseLvinfo at one of them.
LevelTable* tableNamed(std::string_view name) {
    // The address of the record's own table is returned, not a copy, so a later write through
    // curUseLvinfo changes that city's table too.
    if (name == "lvinfo") return &GameTempDate.lvinfo;
    if (name == "guangzhouLvinfo") return &GameTempDate.guangzhouLvinfo;
    if (name == "shanghaiLvinfo") return &GameTempDate.shanghaiLvinfo;
    return nullptr;
}

// Registered by hand rather than with Bind because the field is a pointer. Reading gives the table
// it points at, or null; writing takes null to clear it, a table name to re-point it, or a whole
// table to overwrite the contents.
void addCurrentTable() {
    FieldRegistry::Add(
        "curUseLvinfo",
        [] { return GameTempDate.curUseLvinfo ? fieldjson::toJson(*GameTempDate.curUseLvinfo) : json(); },
        [](const json& v, std::string& error) {
            if (v.is_null()) {
                GameTempDate.curUseLvinfo = nullptr;
                return true;
            }
            if (v.is_string()) {
                LevelTable* t = tableNamed(v.get<std::string>());
                if (!t) {
                    error = "expected lvinfo, guangzhouLvinfo or shanghaiLvinfo";
                    return false;
                }
                GameTempDate.curUseLvinfo = t;
                return true;
            }
            // A whole table (or a changed cell) is written into the city table it points at.
            LevelTable* cur = GameTempDate.curUseLvinfo;
            // With no table selected there is nothing to write into, so a name has to be set
            // first.
            if (!cur) {
                error = "curUseLvinfo points at no table";
                return false;
            }
            // The shape is tested against the table now selected, before anything is decoded, so a
            // write can't add or drop rows or cells.
            if (!fieldjson::sameShape(fieldjson::toJson(*cur), v)) {
                error = "the list lengths of curUseLvinfo are fixed";
                return false;
            }
            // Decoding goes into a separate table, so a bad cell leaves the city table as it was.
            // Moving the result in keeps the table's address, and curUseLvinfo stays valid.
            LevelTable decoded;
            if (!fieldjson::fromJson(v, decoded, error)) return false;
            *cur = std::move(decoded);
            return true;
        });
}

// Each Bind below keeps the address of its field, so the record must stay where it is in memory
// for as long as the registry is used.
void addRecordFields() {
    auto& g = GameTempDate;
    // profile
    FieldRegistry::Bind("money", g.money);
    FieldRegistry::Bind("diamond", g.diamond);
    FieldRegistry::Bind("lv", g.lv);
    FieldRegistry::Bind("lvxp", g.lvxp);
    FieldRegistry::Bind("lotteryTime", g.lotteryTime);
    // The upper bound is inclusive, hence the count minus one.
    FieldRegistry::Bind("carIndex", g.carIndex, within(0, kBusCount - 1));
    FieldRegistry::Bind("Qualityvalue", g.Qualityvalue);
    FieldRegistry::Bind("porpsNum", g.porpsNum, fixed<std::vector<int>>());
    // The fuel entry is the tank's while a bus drives on it.
    FieldRegistry::Add(
        "tInfopercentage",
        []() -> json {
            // Works on a copy, so reading the field never alters the stored gauges.
            std::vector<int> gauges = GameTempDate.tInfopercentage;
            // The live value replaces entry 0 only when a reader is installed, it returns a value
            // and the list has an entry; otherwise the stored number is shown.
            if (const auto fuel = FuelSource::read ? FuelSource::read() : std::nullopt; fuel && !gauges.empty())
                gauges[0] = *fuel;
            return fieldjson::toJson(gauges);
        },
        [](const json& v, std::string& error) {
            auto& gauges = GameTempDate.tInfopercentage;
            // Only entry 0 has a live source, and the list length never depends on it, so the
            // stored list is enough for the shape test.
            if (!fieldjson::sameShape(fieldjson::toJson(gauges), v)) {
                error = "the list lengths of tInfopercentage are fixed";
                return false;
            }
            std::vector<int> decoded;
            if (!fieldjson::fromJson(v, decoded, error)) return false;
            gauges = decoded;
            // Entry 0 is passed on even when another entry was changed. That works because Set
            // starts from the getter's list: with [80, 50] stored and 62 in the tank, setting
            // entry 1 to 70 stores [62, 70] and writes 62 back, not the old 80.
            if (!gauges.empty() && FuelSource::write) FuelSource::write(gauges[0]);
            return true;
        });
    FieldRegistry::Bind("carId", g.carId, fixed<std::vector<std::string>>());
    FieldRegistry::Bind("carUnlockNum", g.carUnlockNum, fixed<std::vector<int>>());
    FieldRegistry::Bind("skinOrcolor", g.skinOrcolor, fixed<std::vector<int>>());
    FieldRegistry::Bind("colorCSNum", g.colorCSNum, fixed<std::vector<int>>());
    FieldRegistry::Bind("skinCSNum", g.skinCSNum, fixed<std::vector<int>>());
    FieldRegistry::Bind("SColorNum_cs", g.SColorNum_cs, fixed<std::vector<std::vector<int>>>());
    FieldRegistry::Bind("SkinsNum_cs", g.SkinsNum_cs, fixed<std::vector<std::vector<int>>>());
    // catalogue
    FieldRegistry::Bind("carName", g.carName, fixed<std::vector<std::string>>());
    FieldRegistry::Bind("carUnlockCondition", g.carUnlockCondition, fixed<std::vector<int>>());
    FieldRegistry::Bind("fee_deduction", g.fee_deduction, fixed<std::vector<int>>());
    FieldRegistry::Bind("lvinfo", g.lvinfo, fixed<LevelTable>());
    FieldRegistry::Bind("guangzhouLvinfo", g.guangzhouLvinfo, fixed<LevelTable>());
    FieldRegistry::Bind("shanghaiLvinfo", g.shanghaiLvinfo, fixed<LevelTable>());
    FieldRegistry::Bind("RLevel", g.RLevel);
    FieldRegistry::Bind("RGuangZhouLevel", g.RGuangZhouLevel);
    FieldRegistry::Bind("RShangHaiLevel", g.RShangHaiLevel);
    FieldRegistry::Bind("Rcartype", g.Rcartype);
    FieldRegistry::Bind("mGuangzhoulevelNum", g.mGuangzhoulevelNum);
    FieldRegistry::Bind("mShanghailevelNum", g.mShanghailevelNum);
    FieldRegistry::Bind("GM_version", g.GM_version);
    FieldRegistry::Bind("everydayMoney", g.everydayMoney);
    FieldRegistry::Bind("everydayDiamond", g.everydayDiamond);
    FieldRegistry::Bind("everydayLottery", g.everydayLottery);
    FieldRegistry::Bind("everydayGift", g.everydayGift);
    // tuning
    FieldRegistry::Bind("mlevelupdateTime", g.mlevelupdateTime);
    FieldRegistry::Bind("mlevelNum", g.mlevelNum);
    FieldRegistry::Bind("mstarNum", g.mstarNum);
    FieldRegistry::Bind("mcarNum", g.mcarNum);
    FieldRegistry::Bind("mstarcarNum", g.mstarcarNum);
    FieldRegistry::Bind("wait_jiayou", g.wait_jiayou);
    FieldRegistry::Bind("wait_weixiu", g.wait_weixiu);
    FieldRegistry::Bind("wait_xiuxi", g.wait_xiuxi);
    FieldRegistry::Bind("wait_people", g.wait_people);
    FieldRegistry::Bind("cdk_money", g.cdk_money);
    FieldRegistry::Bind("cdk_diamond", g.cdk_diamond);
    FieldRegistry::Bind("cdk_checknum", g.cdk_checknum);
    FieldRegistry::Bind("cdk_endTime", g.cdk_endTime);
    FieldRegistry::Bind("NetworkOk", g.NetworkOk);
    // run settings
    FieldRegistry::Bind("cmusic", g.cmusic);
    FieldRegistry::Bind("csound", g.csound);
    FieldRegistry::Bind("peopleSound", g.peopleSound);
    FieldRegistry::Bind("playCtrtype", g.playCtrtype, within(0, 3));
    FieldRegistry::Bind("isfps", g.isfps);
    FieldRegistry::Bind("fpsCameraPos", g.fpsCameraPos);
    FieldRegistry::Bind("carCtrInfo", g.carCtrInfo, fixed<std::vector<float>>());
    // hand-over and level state
    FieldRegistry::Bind("SceneIndex", g.SceneIndex);
    addCurrentTable();
    FieldRegistry::Bind("curUseLvIndex", g.curUseLvIndex);
    FieldRegistry::Bind("isStartLevel", g.isStartLevel);
    FieldRegistry::Bind("starType", g.starType, within(0, 3));
    FieldRegistry::Bind("endMoney", g.endMoney);
    FieldRegistry::Bind("kcCoin", g.kcCoin);
    FieldRegistry::Bind("waitTypeNum", g.waitTypeNum);
    FieldRegistry::Bind("reCarByAD", g.reCarByAD);
    FieldRegistry::Bind("ToastViewM", g.ToastViewM);
    FieldRegistry::Bind("wts", g.wts);
    FieldRegistry::Bind("cartmpIndex", g.cartmpIndex, within(0, kBusCount - 1));
    FieldRegistry::Bind("tmpskinNum", g.tmpskinNum, within(0, kPaintCount - 1));
    FieldRegistry::Bind("tmpcolorNum", g.tmpcolorNum, within(0, kPaintCount - 1));
    FieldRegistry::Bind("isInitMap", g.isInitMap);
    FieldRegistry::Bind("msTime", g.msTime);
    FieldRegistry::Bind("mTimeSpan", g.mTimeSpan);
    FieldRegistry::Bind("Rcar_starlevl", g.Rcar_starlevl);
    FieldRegistry::Bind("Rstartindex", g.Rstartindex);
    FieldRegistry::Bind("lastDay", g.lastDay);
    FieldRegistry::Bind("today", g.today);
}

// The record's fields are registered on first use, so no start-up order can miss them.
void ensureRecordFields() {
    // The static's initialiser runs addRecordFields exactly once. Add must not call this function,
    // since that would re-enter the initialisation while it is still running.
    static const bool done = (addRecordFields(), true);
    (void)done;
}

// "name[1][2]" -> name and the indices; false with the reason for anything else.
bool parsePath(std::string_view path, std::string_view& name, std::vector<size_t>& indices, std::string& error) {
    while (!path.empty() && std::isspace(static_cast<unsigned char>(path.front()))) path.remove_prefix(1);
    while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) path.remove_suffix(1);
    // Without a bracket, find gives npos and substr takes the whole path as the name. `name` is a
    // view into the caller's text and is valid only as long as that text.
    const size_t bracket = path.find('[');
    name = path.substr(0, bracket);
    if (name.empty()) {
        error = "no field name in \"" + std::string(path) + "\"";
        return false;
    }
    std::string_view rest = bracket == std::string_view::npos ? std::string_view() : path.substr(bracket);
    while (!rest.empty()) {
        // Each round takes one "[i]" off the front: "lvinfo[0][3]" leaves "[0][3]", then "[3]",
        // then nothing, and the indices become 0 and 3.
        const size_t close = rest.find(']');
        const std::string_view digits = close == std::string_view::npos ? rest.substr(1) : rest.substr(1, close - 1);
        // Nine digits at most keep the number at 999999999 or below, so std::stoul can't overflow.
        // Signs and spaces inside the brackets fail the digit test.
        bool ok = rest.front() == '[' && close != std::string_view::npos && !digits.empty() && digits.size() <= 9;
        for (char c : digits) ok = ok && std::isdigit(static_cast<unsigned char>(c));
        if (!ok) {
            error = "bad element index in \"" + std::string(path) + "\"";
            return false;
        }
        indices.push_back(std::stoul(std::string(digits)));
        rest.remove_prefix(close + 1);
    }
    return true;
}

// The pointer stays good when other fields are added later, because std::map doesn't move its
// entries.
const Entry* findEntry(std::string_view name, std::string& error) {
    ensureRecordFields();
    auto it = entries().find(name);
    if (it == entries().end()) {
        error = "no field " + std::string(name);
        return nullptr;
    }
    return &it->second;
}

// Writes the name with its first `depth` indices, for error texts: "lvinfo" with 0 and 3 at depth
// 1 gives "lvinfo[0]". `depth` must not exceed the number of indices.
std::string pathText(std::string_view name, const std::vector<size_t>& indices, size_t depth) {
    std::string s(name);
    for (size_t i = 0; i < depth; ++i) s += "[" + std::to_string(indices[i]) + "]";
    return s;
}

// The element the indices lead to inside `root`, or null with the reason.
json* elementAt(json& root, std::string_view name, const std::vector<size_t>& indices, std::string& error) {
    // With no indices the root itself is the answer. The result points into `root`, so it must be
    // used before `root` goes away.
    json* at = &root;
    for (size_t d = 0; d < indices.size(); ++d) {
        if (!at->is_array()) {
            // Depth d names the value that is not a list; the range error below uses d + 1 to
            // include the index that failed.
            error = pathText(name, indices, d) + " is not a list";
            return nullptr;
        }
        if (indices[d] >= at->size()) {
            error =
                pathText(name, indices, d + 1) + ": index out of range (" + std::to_string(at->size()) + " elements)";
            return nullptr;
        }
        at = &(*at)[indices[d]];
    }
    return at;
}

}  // namespace

// An existing entry of the same name is overwritten without notice.
void FieldRegistry::Add(std::string name, Getter get, Setter set) {
    entries()[std::move(name)] = Entry{std::move(get), std::move(set)};
}

// Converts the whole field to JSON and then picks the element out of it. `out` is written only on
// success.
bool FieldRegistry::Get(std::string_view path, json& out, std::string& error) {
    std::string_view name;
    std::vector<size_t> indices;
    if (!parsePath(path, name, indices, error)) return false;
    const Entry* e = findEntry(name, error);
    if (!e) return false;
    json whole = e->get ? e->get() : json();
    const json* at = elementAt(whole, name, indices, error);
    if (!at) return false;
    out = *at;
    return true;
}

bool FieldRegistry::Set(std::string_view path, const json& v, std::string& error) {
    std::string_view name;
    std::vector<size_t> indices;
    if (!parsePath(path, name, indices, error)) return false;
    const Entry* e = findEntry(name, error);
    if (!e) return false;
    if (!e->set) {
        error = std::string(name) + " cannot be set";
        return false;
    }
    // Kept apart from `error` so that the setter's reason can be put after the field or path it
    // concerns.
    std::string why;
    if (indices.empty()) {
        if (e->set(v, why)) return true;
        error = std::string(name) + ": " + why;
        return false;
    }
    // An element is changed by writing the whole field back with that one element replaced.
    json whole = e->get ? e->get() : json();
    // The index must already exist, so this can replace an element but not append one. Setting
    // porpsNum[2] to 5 in [1,4,9] hands [1,4,5] to the setter, which applies the same rules as for
    // a whole-field write.
    json* at = elementAt(whole, name, indices, error);
    if (!at) return false;
    *at = v;
    if (e->set(whole, why)) return true;
    error = std::string(path) + ": " + why;
    return false;
}

// Takes a bare name, not a path: "porpsNum[2]" is not found.
bool FieldRegistry::Has(std::string_view name) {
    ensureRecordFields();
    return entries().count(name) != 0;
}

// The names come out in the map's sorted order, prefixed ones included.
std::vector<std::string> FieldRegistry::Names() {
    ensureRecordFields();
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries()) out.push_back(name);
    return out;
}

json FieldRegistry::DumpRecord() {
    ensureRecordFields();
    // Starts as an object so that an empty result is {} and not null.
    json out = json::object();
    for (const auto& [name, entry] : entries())
        if (name.find('.') == std::string::npos && entry.get) out[name] = entry.get();
    return out;
}
