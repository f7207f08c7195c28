/*
 * Writes the parameter store to a configuration file, as .ini text or as .brd Perl assignments,
 * chosen by the suffix of the path. ParamDb::write_conf settles which set of output files is used;
 * write_conf_file opens the stream, expands the header and passes both to write_ini or write_brd.
 * Those two walk the groups, skip a group with nothing to show and leave stream errors to the
 * check made at the close.
 */
#include "fwgen/params/conf_file_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "fwgen/params/conf_file_reader.h"
#include "fwgen/params/output_files.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/param_messages.h"

namespace {

constexpr size_t MAX_TIME_FORMAT = 511;
constexpr char DESCRIBE_PREFIX[] = ";;;;; ";

struct FileClose {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileClose>;

std::string local_time(const std::string& format) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // strftime gives 0 both for an empty result and for a short buffer, so
    // grow it a few times before taking the result as empty.
    for (size_t size = 512; size <= 512 * 64; size *= 4) {
        std::string out(size, '\0');
        const size_t n = strftime(out.data(), size, format.c_str(), &local);
        if (n > 0) return out.substr(0, n);
    }
    return "";
}

// Comment lines of a description as Perl comments.
std::string perl_comment(const std::string& description) {
    std::string out = description;
    // Starts at 1 because a match looks at the character before. "\n;;;;; text" becomes "\n#;;;;
    // text", which is enough for Perl to skip the line.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] == ';' && out[i - 1] == '\n') out[i] = '#';
    return out;
}

// A text inside a Perl string literal, read back as written: the given
// characters are escaped with a backslash.
std::string perl_escape(const std::string& text, const char* special) {
    std::string out;
    for (char c : text) {
        if (strchr(special, c)) out += '\\';
        out += c;
    }
    return out;
}

void write_ini(FILE* f, ParamDb& db, const std::string& header, bool no_defaults) {
    fputs(header.c_str(), f);
    for (ParamGroup* group : db.groups()) {
        // Hidden and read-only parameters stay out of an .ini file. With no_defaults a parameter
        // is also left out while its value prints the same as default_text, so both must be in the
        // form value_text gives.
        auto written = [&](Param* p) {
            return !p->hidden && !p->ro && (!no_defaults || p->value_text(DEFAULT_GEO) != p->default_text);
        };
        bool any = false;
        for (Param* p : group->list) any = any || written(p);
        if (!any) continue;
        const bool with_description = !no_defaults && !group->description.empty();
        fprintf(f, "\n[%s]%s", group->name.c_str(), with_description ? group->description.c_str() : "\n");
        std::string last_describe;
        for (Param* p : group->list) {
            if (!written(p)) continue;
            const std::string& name = db.print_refnames ? p->refname : p->name;
            const std::string value = p->value_text(DEFAULT_GEO);
            if (no_defaults) {
                fprintf(f, "%s = %s\n", name.c_str(), value.c_str());
                continue;
            }
            std::string describe = p->describe(DESCRIBE_PREFIX), under;
            // Without a description, the describe text is dropped when it equals the last one
            // printed, so a run of alike parameters shares it. A parameter with a description
            // keeps it, names its section and is set off by blank lines.
            const bool described = !p->description.empty();
            if (described) under = std::string(DESCRIBE_PREFIX) + "Under [" + group->name + "] section\n";
            else if (describe == last_describe) describe.clear();
            if (!describe.empty()) last_describe = describe;
            const char* nl = described ? "\n" : "";
            fprintf(f, "%s%s%s%s%s%s = %s\n", nl, p->description.c_str(), under.c_str(), describe.c_str(), nl,
                    name.c_str(), value.c_str());
        }
        if (!no_defaults) fputs("\n\n\n", f);
    }
}

void write_brd(FILE* f, ParamDb& db, const std::string& header) {
    fprintf(f, fwgen_params_msg::BRD_PREAMBLE);
    for (size_t at = 0; at < header.size();) {
        const size_t nl = header.find('\n', at);
        const size_t end = nl == std::string::npos ? header.size() : nl + 1;
        if (header[at] != '\n') fputs("# ", f);
        fputs(header.substr(at, end - at).c_str(), f);
        at = end;
    }
    for (ParamGroup* group : db.groups()) {
        bool any = false;
        // Read-only parameters are written in this format; just the hidden ones are skipped.
        for (Param* p : group->list) any = any || !p->hidden;
        if (!any) continue;
        fprintf(f, "\n#\n# Group: %s%s", group->name.c_str(),
                group->description.empty() ? "\n#\n" : perl_comment(group->description).c_str());
        for (Param* p : group->list) {
            if (p->hidden) continue;
            const char quote = p->repr == ParamRepr::ASCII || p->repr == ParamRepr::ENUM ? '"' : ' ';
            // The key stands in single quotes, where Perl gives meaning only to the backslash and
            // the quote. A value in double quotes would also interpolate $ and @, so these are
            // escaped too.
            fprintf(f, "%s$REF{'%s.%s'} = %c%s%c;\n", perl_comment(p->description).c_str(),
                    perl_escape(group->name, "\\'").c_str(), perl_escape(p->name, "\\'").c_str(), quote,
                    perl_escape(p->value_text(DEFAULT_GEO), "\\\"$@").c_str(), quote);
        }
        fputs("\n\n\n", f);
    }
}

}  // namespace

std::string expand_header(const std::string& header) {
    std::string text = header;
    const size_t version = text.find("VERSION(");
    if (version != std::string::npos) {
        const size_t close = text.find(')', version);
        if (close != std::string::npos) text.erase(version, close - version + 1);
    }
    const size_t time_at = text.find("strftime(");
    if (time_at != std::string::npos) {
        // For "strftime(%Y)" at 0, begin is 9 and close is 11, so 12 characters are replaced. The
        // format ends at the first ")" and so cannot contain one.
        const size_t begin = time_at + strlen("strftime(");
        const size_t close = text.find(')', begin);
        if (close != std::string::npos) {
            const std::string format = text.substr(begin, std::min(close - begin, MAX_TIME_FORMAT));
            text.replace(time_at, close - time_at + 1, local_time(format));
        }
    }
    return text;
}

bool ParamDb::write_conf(const std::string& path, bool no_defaults, OutputFiles* files) {
    // A set made here is committed here, and only after the write succeeded; a set given by the
    // caller is left for the caller to commit.
    OutputFiles own;
    if (!write_conf_file(path, no_defaults, files ? *files : own)) return false;
    return files || own.commit() || fail_text(own.err_text());
}

bool ParamDb::write_conf_file(const std::string& path, bool no_defaults, OutputFiles& files) {
    File f(files.open(path));
    if (!f) return fail(fwgen_params_msg::CANT_OPEN_FILE, path.c_str(), strerror(errno));
    conf_header = fwgen_params_msg::CONF_HEADER;
    const std::string suffix = conf_suffix(path);
    if (suffix == ".ini") write_ini(f.get(), *this, expand_header(conf_header), no_defaults);
    else if (suffix == ".brd") write_brd(f.get(), *this, expand_header(conf_header));
    else
        return fail(fwgen_params_msg::UNSUPPORTED_SUFFIX, path.c_str());
    // A full disk must not pass for a written file.
    const bool write_error = ferror(f.get()) != 0;
    // release() gives up ownership, so the deleter does not close the stream a second time.
    // Closing flushes what is still buffered and can fail by itself, while ferror had to be read
    // before the stream was gone.
    if (fclose(f.release()) != 0 || write_error)
        return fail(fwgen_params_msg::CANT_WRITE_FILE, path.c_str(), strerror(errno));
    return true;
}
