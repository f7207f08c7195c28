/*
 * Builds the JSON text of query and verify results and prints the list of supported switches as a
 * table or as JSON. query_json and verify_json both start from source_json, so their objects open
 * with the same source, name and device members before adding their own. A missing device, device
 * ID, build name or error becomes an explicit null, so the member itself stays present for the
 * reader.
 */
#include "eeburn/json_forms.h"

#include <cctype>
#include <cstdio>

#include "common/json_object.h"
#include "devaccess/device_catalog.h"
#include "eeburn/messages.h"

namespace eeburn {

namespace {

JsonObject source_json(const JsonSource& src) {
    JsonObject o;
    o.text("source", src.source).text("name", src.name);
    if (src.device.empty()) o.null("device");
    else o.text("device", src.device);
    return o;
}

// "Node GUID" -> "node_guid": the text form's label as a member name.
std::string member_name(const std::string& label) {
    std::string name;
    // The cast matters because tolower is undefined for a negative char, which bytes above 0x7F
    // can be.
    for (const char c : label) name += c == ' ' ? '_' : char(tolower(static_cast<unsigned char>(c)));
    return name;
}

// The ID is written in decimal, so 1234 gives "VT1234".
std::string part_name(uint32_t id) { return "VT" + std::to_string(id); }

// One row for each section scanned, in scan order. Rows are kept when the check failed, so the
// reader can see how far it got.
std::string copy_json(const char* name, const CopyCheck& c) {
    JsonArray rows;
    for (const ScanRow& r : c.rows)
        rows.add(JsonObject()
                     .number("i2c_address", r.i2cAddress)
                     .number("offset", r.offset)
                     .number("size", r.size)
                     .text("type", r.type)
                     .text("status", r.status)
                     .str());
    JsonObject o;
    o.text("copy", name).number("i2c_address", c.i2cAddress).raw("sections", rows.str());
    o.text("result", c.ok ? "ok" : "failed");
    if (c.ok) o.null("error");
    else o.text("error", c.error);
    return o.str();
}

}  // namespace

std::string query_json(const JsonSource& src, const SwitchQuery& q, std::optional<uint32_t> device_id) {
    JsonObject o = source_json(src);
    o.text("kind", "switch");
    if (device_id) o.number("device_id", *device_id).text("part", part_name(*device_id));
    else o.null("device_id").null("part");
    o.text("active_copy", q.secondary ? "secondary" : "primary").number("i2c_address", q.i2cAddress);
    // Members are named by the field's label, so renaming a label also changes the JSON form.
    for (const auto& [id, text] : q.fields) o.text(member_name(field_label(id)), text);
    return o.str();
}

// A copy that was not scanned is left out of the array, which may therefore be empty. The overall
// result comes from the caller and is not derived from the copies.
std::string verify_json(const JsonSource& src, const SwitchVerify& v, bool ok, const std::string& error) {
    JsonArray copies;
    if (v.primary.scanned) copies.add(copy_json("primary", v.primary));
    if (v.secondary.scanned) copies.add(copy_json("secondary", v.secondary));
    JsonObject o = source_json(src);
    o.raw("copies", copies.str()).text("result", ok ? "ok" : "failed");
    if (ok) o.null("error");
    else o.text("error", error);
    return o.str();
}

void print_supported_switches(bool json) {
    JsonArray rows;
    if (!json) {
        fputs(eeburn_msg::SUPPORTED_TITLE, stdout);
        printf(eeburn_msg::SUPPORTED_HEADER, "PART", "DEVICE ID", "IMAGE BUILT BY (fwgen -dev_type)");
    }
    for (const devaccess::DeviceInfo& d : devaccess::DEVICES) {
        if (d.kind != devaccess::DeviceKind::SWITCH) continue;
        // Only the first build name is shown; a null there means the switch has none.
        const char* build = d.build_names[0];
        if (!json) {
            printf(eeburn_msg::SUPPORTED_ROW, part_name(d.id).c_str(), d.id, build ? build : eeburn_msg::SUPPORTED_NO_BUILD);
            continue;
        }
        JsonObject row;
        row.text("part", part_name(d.id)).number("device_id", d.id);
        if (build) row.text("fwgen_dev_type", build);
        else row.null("fwgen_dev_type");
        rows.add(row.str());
    }
    // The JSON form is printed once at the end, as the array has to be complete; table rows are
    // printed as they are found.
    if (json) printf("%s\n", JsonObject().raw("switches", rows.str()).str().c_str());
}

}  // namespace eeburn
