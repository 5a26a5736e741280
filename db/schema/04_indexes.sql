-- Indexes for the lookups made while an animal is scanned and confirmed.
-- Each comment names the predicate the library's statement must contain,
-- written exactly so, for the planner to use the index.

-- DIA by full number:                 d.numero_dia = :dia
CREATE UNIQUE INDEX dia_numero_uk ON zanto_pec.dia (numero_dia);

-- DIA by six-digit short number, 16-character rule applied to any length
-- (ear-tag check, reception-date short-number lookups):
--                                     substr(d.numero_dia, 10, 6) = :sisbov
CREATE INDEX dia_numero_curto16_ix ON zanto_pec.dia (substr(numero_dia, 10, 6));

-- DIA by six-digit short number by length (14 -> chars 8..13, 16 -> chars 10..15):
--                                     zanto_pec.numero_curto_dia(d.numero_dia) = :sisbov
CREATE INDEX dia_numero_curto_ix ON zanto_pec.dia (zanto_pec.numero_curto_dia(numero_dia));

-- Registrations
--   day panel, last label, second copy:  r.data_abate = :d AND r.codigo_empresa = :e [AND r.sequencia_abate = :s]
CREATE INDEX registro_abate_data_emp_seq_ix ON zanto_pec.registro_abate (data_abate, codigo_empresa, sequencia_abate);
--   highest sequence of the day over every company:  r.data_abate = :d
CREATE INDEX registro_abate_data_seq_ix ON zanto_pec.registro_abate (data_abate, sequencia_abate);
--   per-lot counters and highest sequence:  r.id_lote_abate = :l [AND r.sequencia_abate IS NOT NULL]
CREATE INDEX registro_abate_lote_seq_ix ON zanto_pec.registro_abate (id_lote_abate, sequencia_abate);
--   duplicate ear tag in lot and day:  r.id_lote_abate = :l AND r.data_abate = :d AND r.numero_brinco = :b
CREATE INDEX registro_abate_lote_data_brinco_ix ON zanto_pec.registro_abate (id_lote_abate, data_abate, numero_brinco);
--   registered animals of the lot by sex:  r.id_lote_abate = :l AND r.sexo = 'M'
CREATE INDEX registro_abate_lote_sexo_ix ON zanto_pec.registro_abate (id_lote_abate, sexo);
--   DIA already registered / on the date:  r.id_dia = :id_dia [AND r.data_abate = :d]
CREATE INDEX registro_abate_dia_ix ON zanto_pec.registro_abate (id_dia, data_abate);
--   badge used on the date:  r.data_abate = :d AND r.cracha = :cracha
CREATE INDEX registro_abate_data_cracha_ix ON zanto_pec.registro_abate (data_abate, cracha);
--   RFID tag in the lot:  r.id_lote_abate = :l AND r.tag_rfid = :tag
CREATE INDEX registro_abate_lote_rfid_ix ON zanto_pec.registro_abate (id_lote_abate, tag_rfid)
    WHERE tag_rfid IS NOT NULL;
--   ear tag over every lot (support and reports):  r.numero_brinco = :b
CREATE INDEX registro_abate_brinco_ix ON zanto_pec.registro_abate (numero_brinco);

-- Foreign keys of registrations towards reference tables (age band, breed, species,
-- line, typification, quality, destination) carry no index on purpose: those parent
-- rows are practically never deleted, and every index slows the confirmation insert.
