#pragma once
// The tools' command lines through getopt_long, one item at a time: a long
// option takes its value as "--name value" or "--name=value" and may be
// shortened to any unique prefix; "--" ends the options. Arguments come
// without the program's name, as the tools' parsers (and their tests) hold
// them. getopt keeps its place in globals, so only one reader may be in use
// at a time.
#include <getopt.h>

#include <string>
#include <vector>

struct OptionItem {
    enum Kind {
        Option,       // `id` (the option's val) and, when it takes one, `value`
        Operand,      // an argument that is no option, in `value`
        Unknown,      // no such option, or a value given to one that takes none
        MissingValue, // `id`'s option needs a value and the line ended
        End,
    };
    Kind kind = End;
    int id = 0;
    std::string name;     // "--name" of `id`'s option ("-c" for a short one)
    std::string value;
    std::string argument; // the argument as typed, for messages
};

class LongOptionReader {
public:
    // `options` ends with an all-zero entry; their vals must not be 1, ':' or
    // '?', which getopt returns for itself. `shortOptions` as getopt's.
    LongOptionReader(const std::vector<std::string>& args, const option* options,
                     const std::string& shortOptions = {})
        : m_args(args), m_options(options), m_shortOptions("-:" + shortOptions)
    {
        m_args.insert(m_args.begin(), "program");
        for (std::string& arg : m_args)
            m_argv.push_back(arg.data());
        m_argv.push_back(nullptr);
        optind = 0; // starts getopt afresh, whatever read the last line
        opterr = 0; // the tools word their own messages
    }
    LongOptionReader(const LongOptionReader&) = delete;
    LongOptionReader& operator=(const LongOptionReader&) = delete;

    OptionItem Next()
    {
        OptionItem item;
        const int argc = static_cast<int>(m_args.size());
        if (m_afterOptions == 0) {
            const int at = optind > 0 ? optind : 1; // the argument getopt looks at
            const int code = getopt_long(argc, m_argv.data(), m_shortOptions.c_str(), m_options,
                                         nullptr);
            if (code != -1) {
                item.argument = m_args[static_cast<size_t>(at)];
                if (code == 1) {
                    item.kind = OptionItem::Operand;
                    item.value = optarg;
                } else if (code == '?') {
                    item.kind = OptionItem::Unknown;
                } else {
                    item.kind = code == ':' ? OptionItem::MissingValue : OptionItem::Option;
                    item.id = code == ':' ? optopt : code;
                    item.name = NameOf(item.id);
                    if (optarg)
                        item.value = optarg;
                }
                return item;
            }
            m_afterOptions = optind;
        }
        if (m_afterOptions < argc) {
            item.kind = OptionItem::Operand;
            item.argument = item.value = m_args[static_cast<size_t>(m_afterOptions++)];
        }
        return item;
    }

private:
    std::string NameOf(int id) const
    {
        for (const option* o = m_options; o->name; ++o) {
            if (!o->flag && o->val == id)
                return std::string("--") + o->name;
        }
        return std::string("-") + static_cast<char>(id);
    }

    std::vector<std::string> m_args; // [0] stands in for the program's name
    std::vector<char*> m_argv;
    const option* m_options;
    std::string m_shortOptions;
    int m_afterOptions = 0; // index of the next argument after "--", once getopt is done
};
