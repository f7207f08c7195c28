# bash completion for the firmware tool suite: each program's commands and
# switches, and the names of the simulated devices wherever a device is asked
# for. One file serves every program; it is installed under each program's name
# so that bash-completion loads it on first use. It needs nothing but bash.

# The simulated devices, as the device access library finds them: NAME.vtdev
# files in $VTCR_SIM_DIR, else the user's state directory.
_fwsuite_devices() {
    local dir=${VTCR_SIM_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/vtsim}
    local file name
    for file in "$dir"/*.vtdev; do
        [[ -e $file ]] || continue
        name=${file##*/}
        printf '%s\n' "${name%.vtdev}"
    done
}

# Offers the words of $1 that begin with the current word.
_fwsuite_words() {
    local IFS=$' \t\n'
    # shellcheck disable=SC2207  # the words hold no blanks
    COMPREPLY+=($(compgen -W "$1" -- "$_fwsuite_cur"))
}

# Offers the simulated devices, by name or as /dev/vdt/NAME.
_fwsuite_device() {
    local name words=()
    while IFS= read -r name; do
        [[ $_fwsuite_cur == /* ]] && name=/dev/vdt/$name
        words+=("$name")
    done < <(_fwsuite_devices)
    _fwsuite_words "${words[*]}"
}

# Offers file names (compopt lets bash mark directories and quote as it does for files).
_fwsuite_files() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    # shellcheck disable=SC2207  # one name a line
    COMPREPLY+=($(compgen -f -- "$_fwsuite_cur"))
}

# The words before the current one that are not switches nor switch values;
# $1 lists the switches that take a value.
_fwsuite_positionals() {
    local i word count=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -* ]]; then
            [[ " $1 " == *" $word "* ]] && ((i++))
        else
            ((count++))
        fi
    done
    echo "$count"
}

_fwsuite_fwburn() {
    local valued="-d -dev -device -i -image -guid -bsn -vsd -psid -vsd1 -vsd2"
    case $_fwsuite_prev in
        -d | -dev | -device) _fwsuite_device; return ;;
        -i | -image) _fwsuite_files; return ;;
        -guid | -bsn | -vsd | -psid | -vsd1 | -vsd2) return ;;
    esac
    if [[ $_fwsuite_cur == -* ]]; then
        _fwsuite_words "-device -image -guid -guids -bsn -vsd -psid -use_image_ps -nofs -skip_is -dual_image
            -silent -yes -crc -clear_semaphore -byte_mode -bytewrite -unlock -noerase -noburn -v -vv -help -hh
            --json --list-supported"
    elif [[ $(_fwsuite_positionals "$valued") == 0 ]]; then
        _fwsuite_words "burn bb query verify rw rb ww wwne wb wbne erase ri dc cfi clear_semaphore"
    else
        _fwsuite_files
    fi
}

_fwsuite_eeburn() {
    local valued="-d -dev -device -i -image -guid -sysguid -bsn -ndesc -fx3_i2c -pe_i2c -pe -se_i2c -se"
    case $_fwsuite_prev in
        -d | -dev | -device) _fwsuite_device; return ;;
        -i | -image) _fwsuite_files; return ;;
        -guid | -sysguid | -bsn | -ndesc | -fx3_i2c | -pe_i2c | -pe | -se_i2c | -se) return ;;
    esac
    if [[ $_fwsuite_cur == -* ]]; then
        _fwsuite_words "-device -image -guid -sysguid -bsn -ndesc -fx3_i2c -pe_i2c -se_i2c -nofs -yes -s -v -vv
            -help -hh --json --list-supported"
    elif [[ $(_fwsuite_positionals "$valued") == 0 ]]; then
        _fwsuite_words "burn bb query verify rb ri"
    else
        _fwsuite_files
    fi
}

_fwsuite_netburn() {
    case $_fwsuite_prev in
        -f) _fwsuite_files; return ;;
        -s | -g | -m | -V) return ;;
    esac
    [[ $_fwsuite_cur == -* ]] && _fwsuite_words "-f -s -g -n -m -c -V -l -d -D -version -vv -help --json"
}

_fwsuite_fwgen() {
    case $_fwsuite_prev in
        -fw | -conf | -wrimage | -exp_rom | -user_data | -wrconf | -wrconf_no_def | -perl) _fwsuite_files; return ;;
        -format) _fwsuite_words "image vtl vantrel dwords binary"; return ;;
        -dev_type)
            _fwsuite_words "VT47396 VT23108 VT25208 VT25218 VT24204 VT25204 VT25408 VT25418 VT25428 VT25448 VT25468
                VT25488 VT26418"
            return
            ;;
    esac
    if [[ $_fwsuite_cur == -* ]]; then
        _fwsuite_words "-fw -conf -wrimage -format -exp_rom -user_data -wrconf -wrconf_no_def -perl -dev_type -nofs
            -no_conf_sect -no_info_sect -no_vsd_swap -print_refnames -fwver -nowarnings -version -vv -help"
    else
        _fwsuite_files
    fi
}

# vread, vwrite, vdtdump and i2c: the device comes first.
_fwsuite_register_tool() {
    if [[ $1 == i2c ]]; then
        case $_fwsuite_prev in -a | -d | -x) return ;; esac
        if [[ $_fwsuite_cur == -* ]]; then
            _fwsuite_words "-a -d -x -h"
            return
        fi
    fi
    local count
    count=$(_fwsuite_positionals "-a -d -x")
    if ((count == 0)); then
        _fwsuite_device
    elif [[ $1 == i2c ]] && ((count == 1)); then
        _fwsuite_words "r w"
    fi
}

_fwsuite_vdt() {
    if ((COMP_CWORD == 1)); then
        _fwsuite_words "status --json"
    elif ((COMP_CWORD == 2)) && [[ ${COMP_WORDS[1]} == --json ]]; then
        _fwsuite_words "status"
    fi
}

_fwsuite_vtsim() {
    if ((COMP_CWORD == 1)); then
        _fwsuite_words "create remove list chips info load dump peek poke fault help --help --version"
        return
    fi
    local command=${COMP_WORDS[1]}
    case $_fwsuite_prev in
        --dev-id | --at | --eeprom | --flash | --eeproms | --fx3) return ;;
        --access) _fwsuite_words "pci i2c"; return ;;
    esac
    if [[ $_fwsuite_cur == -* ]]; then
        case $command in
            create) _fwsuite_words "--dev-id --flash --eeproms --fx3 --access" ;;
            load) _fwsuite_words "--at --eeprom" ;;
            dump) _fwsuite_words "--eeprom" ;;
        esac
        return
    fi
    case $command:$COMP_CWORD in
        remove:2 | info:2 | load:2 | dump:2 | peek:2 | poke:2 | fault:2) _fwsuite_device ;;
        load:3 | dump:3) _fwsuite_files ;;
        fault:3) _fwsuite_words "power-cut-after power-on gateway-stuck semaphore-held" ;;
        fault:4)
            case ${COMP_WORDS[3]} in gateway-stuck | semaphore-held) _fwsuite_words "on off" ;; esac
            ;;
    esac
}

_fwsuite_korvasim() {
    case $_fwsuite_prev in
        --devices) _fwsuite_files; return ;;
        --listen | --port | --multi-max | --ifc-version | --timeout | --queue | --unreachable | --drop-after) return ;;
        --fail-device) _fwsuite_device; return ;;
    esac
    if [[ $_fwsuite_cur == -* ]]; then
        _fwsuite_words "--devices --listen --port --multi-max --ifc-version --timeout --queue --split --fail-device
            --unreachable --drop-after --help --version"
    else
        _fwsuite_device
    fi
}

_fwsuite_runsvc() {
    ((COMP_CWORD == 1)) && _fwsuite_words "-i -u -b -k -r"
}

# The one completion function of every program: picks the program's own by the
# name it was called as.
_fwsuite() {
    COMPREPLY=()
    local _fwsuite_cur=${COMP_WORDS[COMP_CWORD]}
    local _fwsuite_prev=
    ((COMP_CWORD > 0)) && _fwsuite_prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]##*/}
    case $program in
        fwburn | eeburn | netburn | fwgen | vdt | vtsim | korvasim | runsvc) "_fwsuite_$program" ;;
        vread | vwrite | vdtdump | i2c) _fwsuite_register_tool "$program" ;;
    esac
    return 0
}

complete -o default -F _fwsuite fwburn eeburn netburn fwgen vdt vread vwrite i2c vdtdump vtsim korvasim runsvc
