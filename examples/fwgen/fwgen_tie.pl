# The tie class through which board files assign parameters. Every firmware
# source carries it in a PERL element of its definitions, because every board
# file written by the image creator begins with
#
#   my %REF;
#   tie %REF, 'FWGEN';
#
# and then assigns $REF{'GROUP.name'} = value. Keys are full names or refnames.
# Values read back come in the form pget gives them (numbers in decimal, or in
# hexadecimal for the switch; enums as their number; bools as 1 or 0).
package FWGEN;

sub TIEHASH { my $class = shift; return bless {}, $class; }

sub FETCH { my (undef, $key) = @_; return main::pget($key); }

sub STORE { my (undef, $key, $value) = @_; main::pset($key, $value); }

sub EXISTS { my (undef, $key) = @_; return main::pexists($key); }

# Parameters come from the definitions: none can be added or removed here.
sub DELETE { my (undef, $key) = @_; main::pdelete($key); }

sub CLEAR { die "FWGEN: parameters cannot be cleared\n"; }

# pfirstkey and pnextkey return (value, key): full names first, then refnames.
sub FIRSTKEY { my ($value, $key) = main::pfirstkey(); return $key; }

sub NEXTKEY { my (undef, $last) = @_; my ($value, $key) = main::pnextkey($last); return $key; }

package main;

1;
