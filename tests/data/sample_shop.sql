-- A small sample shop on top of webdb_orders.sql: an account customer and a
-- surfer (no account), orders with several lines, a discount-free cart,
-- carriage, a cost centre, a zero-rated line, a "£" in a description, and
-- orders the pick-up must not select. Used by the demo and the tests.

INSERT INTO _config_store (cs_name, cs_value) VALUES ('cs_defaultVat', '20'), ('cs_shopName', 'Sample Shop');

INSERT INTO shipments (idShipment, shipmentDesc) VALUES (1, 'Next Day Delivery'), (2, 'Standard Delivery');
INSERT INTO payments (idPayment, paymentDesc, idCustomerType) VALUES (1, 'On Account', 2), (2, 'Credit Card', 1);

INSERT IGNORE INTO pelmor_gravik.gv_p_products (idProduct, sku, description, vatCode, PackSize1, idSupplier) VALUES
  (900001, 'WEB-A4PAPER', 'A4 Copier Paper 80gsm', '1', '5 reams', 12),
  (900002, 'WEB-PEN-BLK', 'Ballpoint Pen, Black', '1', 'EACH', NULL),
  (900003, 'WEB-STAPLER', 'Heavy Duty Stapler', '', '1', 12),
  (900004, 'WEB-MUG', 'Sample Shop Mug &#163; special', '1', 'each', 40),
  (900005, 'WEB-BOOK', 'Notebook A5', '0', '12PK', 40);

INSERT INTO customers (idcustomer, name, lastname, customerCompany, phone, fax, email, mobileNumber, visionAccount, idAddress) VALUES
  (101, 'Alice', 'Archer', 'Archer & Sons, Ltd', '0113 496 0000', '0113 496 0001', 'accounts@archer.example', '07700 900001', 'ARCH 001', 501),
  (102, 'Bob', 'Sürfer', NULL, '0161 496 0002', NULL, 'bob@surfer.example', NULL, NULL, 601);

INSERT INTO addresses (idAddress, name, lastName, address, address1, city, state, countryCode, zip, description, BackOfficeAccount) VALUES
  (501, 'Alice', 'Archer', '1 Mill Lane', 'Holbeck', 'Leeds', 'West Yorkshire', 'uk', 'ls11ab', 'Head Office', 'ARCH001-HO'),
  (502, 'Goods', 'In', 'Unit 7, Canal Wharf', NULL, 'Wakefield', 'West Yorkshire', 'GB', 'wf1 2xx', 'Warehouse', 'ARCH001-WH'),
  (601, 'Bob', 'Surfer', '22 Acacia Avenue', 'Didsbury', 'Manchester', '', 'UK', 'm20 6rt', 'Home', NULL);

INSERT INTO customers_users (idUser, name, lastname, email, userPhone) VALUES
  (3001, 'Alice', 'Archer', 'alice@archer.example', '0113 496 0099');

INSERT INTO customers_costcentres (idCostCentre, costCentreCode) VALUES (41, 'CC-MKT');

-- Order 1001: the account customer, delivered to the warehouse, carriage 5.95.
-- The shop states a tax total 0.01 above the computed one.
INSERT INTO orders (idOrder, orderStatus, opTran, idCustomer, idDbSessionCart, idCustomerUser, reportDate, obs, user1, user2, user3,
                    deliveryCharge, taxAmount, total, transactionResults, rptSubTotal, rptDiscount,
                    address, address1, city, state, countryCode, zip, idAddressInvoice, idAddressDelivery)
VALUES (1001, 0, 0, 101, 7001, 3001, '2026-12-10 14:32:00', 'Leave at reception,\r\nrear door', 'PO-4471', 1, 1,
        5.95, 7.29, 43.70, NULL, 30.46, 0,
        '1 Mill Lane', 'Holbeck', 'Leeds', 'West Yorkshire', 'uk', 'ls11ab', 501, 502);
INSERT INTO cartRows (idDbSessionCart, idProduct, idCostCenter, quantity, unitPrice, lineRef) VALUES
  (7001, 900001, -1, 4, 3.49, NULL),
  (7001, 900002, 41, 10, 0.35, 'Marketing'),
  (7001, 900003, -1, 1, 12.999, NULL);

-- Order 1002: a surfer with no account, delivered to his own address.
INSERT INTO orders (idOrder, orderStatus, opTran, idCustomer, idDbSessionCart, idCustomerUser, reportDate, obs, user1, user2, user3,
                    deliveryCharge, taxAmount, total, transactionResults, rptSubTotal, rptDiscount,
                    address, address1, city, state, countryCode, zip, idAddressInvoice, idAddressDelivery)
VALUES (1002, 0, 0, 102, 7002, 0, '2026-12-11 09:05:00', NULL, 'Birthday, gift £20', 2, 2,
        3.50, 3.30, 23.25, 'AUTH 55AA', 19.75, 0,
        '22 Acacia Avenue', 'Didsbury', 'Manchester', '', 'UK', 'm20 6rt', 601, 601);
INSERT INTO cartRows (idDbSessionCart, idProduct, idCostCenter, quantity, unitPrice, lineRef) VALUES
  (7002, 900004, -1, 2, 6.50, NULL),
  (7002, 900005, NULL, 3, 2.25, NULL);

-- Not for this pass: already taken, an abandoned cart, and one with no customer.
INSERT INTO orders (idOrder, orderStatus, opTran, idCustomer, idDbSessionCart, reportDate, rptSubTotal, rptDiscount)
VALUES (1003, 1, 1, 101, 7003, '2026-12-09 10:00:00', 0, 0),
       (1004, 0, 0, 101, 0, '2026-12-09 11:00:00', 0, 0),
       (1005, 0, 0, 0, 7005, '2026-12-09 12:00:00', 0, 0);
