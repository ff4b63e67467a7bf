// The game's static view of the saved-settings store.
#include "engine/store/Prefs.h"

namespace engine {

namespace {
// Borrowed, never deleted here. Whoever destroys the store must first call SetStore with null or
// another store, since the calls below follow this pointer.
KeyValueStore* current = nullptr;
}

// Only swaps the pointer: the store being replaced is not committed, and its pending changes stay
// with it.
void Prefs::SetStore(KeyValueStore* s) { current = s; }
KeyValueStore* Prefs::Store() { return current; }

void Prefs::SetInt(const std::string& k, int32_t v) {
    if (current) current->SetInt(k, v);
}
// Without a store the caller's own default comes back, just as for a missing key.
int32_t Prefs::GetInt(const std::string& k, int32_t def) { return current ? current->GetInt(k, def) : def; }

void Prefs::SetFloat(const std::string& k, float v) {
    if (current) current->SetFloat(k, v);
}
float Prefs::GetFloat(const std::string& k, float def) { return current ? current->GetFloat(k, def) : def; }

void Prefs::SetString(const std::string& k, const std::string& v) {
    if (current) current->SetString(k, v);
}
std::string Prefs::GetString(const std::string& k, const std::string& def) {
    return current ? current->GetString(k, def) : def;
}

bool Prefs::HasKey(const std::string& k) { return current && current->HasKey(k); }
void Prefs::DeleteKey(const std::string& k) {
    if (current) current->DeleteKey(k);
}
void Prefs::DeleteAll() {
    if (current) current->DeleteAll();
}

}  // namespace engine
